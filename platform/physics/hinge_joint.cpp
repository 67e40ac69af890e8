/*
 * Ties a joint component's lifecycle to the bridge and builds the Bullet constraint behind it.
 * settleJoint compares the bodies now live with those the constraint was made for, then keeps it,
 * drops it or makes a new one. The joint state carries the anchors from one constraint to the
 * next.
 */
#include "platform/physics/hinge_joint.h"

#include <algorithm>

#include <glm/gtx/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {

HingeJoint::~HingeJoint() {
  if (*state_) (*state_)->world->bridge().destroyJoint(*this);
}

bool HingeJoint::connected() const {
  if (!*state_) return false;
  (*state_)->world->bridge().flush();
  return (*state_)->constraint != nullptr;
}

void HingeJoint::onEnable() { scene().system<PhysicsWorld>().bridge().enableJoint(*this); }

void HingeJoint::onDisable() {
  if (*state_) (*state_)->world->bridge().disableJoint(*this);
}

void HingeJoint::onDestroy() {
  if (*state_) (*state_)->world->bridge().destroyJoint(*this);
}

namespace {

// A frame at `pivot` whose x axis is `axis`: the cone of a cone-twist joint opens about x.
btTransform axisFrame(const btVector3& pivot, vec3 axis) {
  // glm::rotation expects unit vectors, hence the normalize.
  return btTransform(toBt(glm::rotation(kRight, glm::normalize(axis))), pivot);
}

btTypedConstraint* coneJoint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA,
                             const btVector3& pivotB, vec3 axisA, vec3 axisB, float degrees) {
  auto* c = new btConeTwistConstraint(a, b, axisFrame(pivotA, axisA), axisFrame(pivotB, axisB));
  const float span = glm::radians(std::min(degrees, 179.f));
  // Both swings and the twist get the same limit, in radians.
  c->setLimit(span, span, span);
  return c;
}

}  // namespace

// Makes, keeps or drops the joint's constraint to match the bodies in the world now. A body
// frame moves inside its object when the centre of mass changes, so the constraint is made
// again then, from anchors kept in the objects' frames.
void PhysicsBridge::settleJoint(HingeJoint& j) {
  JointState& s = *state(j);
  Rigidbody* a = j.getComponent<Rigidbody>();
  BodyState* as = a ? live(*a) : nullptr;
  Rigidbody* b = j.connectedBody.get();
  BodyState* bs = b ? live(*b) : nullptr;
  // The id tells a joint whose target is gone from one never given a target; without it the former
  // would be pinned to the world.
  const bool toBody = static_cast<bool>(j.connectedBody.id());  // set, even if now gone
  if (!as || (toBody && !bs) || a == b) {
    dropJoint(s);
    return;
  }
  // Pointers alone are not enough: a changed body serial or frame serial also forces a rebuild,
  // since the old constraint's pivots would no longer fit.
  if (s.constraint && s.a == a && s.b == b && s.serialA == as->serial &&
      s.frameA == as->frameSerial &&
      (!b || (s.serialB == bs->serial && s.frameB == bs->frameSerial)))
    return;
  dropJoint(s);

  const Transform& ta = a->transform();
  vec3 axis = glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : kRight;
  const ObjectId to = b ? b->id() : ObjectId{};
  // The connected side is measured once per target. Later rebuilds reuse it, so separation that
  // has crept in since does not become the new rest position.
  if (!s.anchored || s.anchoredTo != to) {
    const vec3 worldAnchor = ta.transformPoint(j.anchor);
    const vec3 worldAxis = ta.transformDirection(axis);
    s.connectedAnchor = b ? b->transform().inverseTransformPoint(worldAnchor) : worldAnchor;
    s.connectedAxis = b ? b->transform().inverseTransformDirection(worldAxis) : worldAxis;
    s.anchored = true;
    s.anchoredTo = to;
  }
  // Bullet wants pivots relative to the centre of mass, with scale already applied: anchor y 1,
  // scale 2 and centre 0.5 give 1.5.
  const btVector3 pivotA = toBt(j.anchor * glm::abs(ta.lossyScale()) - as->com);
  btTypedConstraint* c;
  if (b) {
    const btVector3 pivotB =
        toBt(s.connectedAnchor * glm::abs(b->transform().lossyScale()) - bs->com);
    if (j.ball && j.swingLimit > 0)
      c = coneJoint(*as->rb, *bs->rb, pivotA, pivotB, axis, s.connectedAxis, j.swingLimit);
    else if (j.ball) c = new btPoint2PointConstraint(*as->rb, *bs->rb, pivotA, pivotB);
    else
      c = new btHingeConstraint(*as->rb, *bs->rb, pivotA, pivotB, toBt(axis),
                                toBt(s.connectedAxis));
  } else {
    if (j.ball) c = new btPoint2PointConstraint(*as->rb, pivotA);
    else c = new btHingeConstraint(*as->rb, pivotA, toBt(axis));
  }
  // Bullet's flag disables collisions between the linked bodies, hence the negation.
  world_->addConstraint(c, !j.enableCollision);
  s.constraint.reset(c);
  s.a = a;
  s.b = b;
  s.serialA = as->serial;
  s.frameA = as->frameSerial;
  // Zero stands for no connected body; the check above skips these fields then.
  s.serialB = bs ? bs->serial : 0;
  s.frameB = bs ? bs->frameSerial : 0;
}

}  // namespace tr
