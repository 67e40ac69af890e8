#include "platform/physics/physics_bridge.h"

#include <algorithm>
#include <optional>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/mass_properties.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {

namespace {

constexpr float kMinMass = 1e-4f;  // kg; a body never has zero mass while dynamic

// Empties a compound into the state of a new one, keeping its storage: no children, its tree
// empty (so children added next make the very tree a new compound would), its box unset.
void clearCompound(btCompoundShape& compound) {
  for (int i = compound.getNumChildShapes() - 1; i >= 0; --i) compound.removeChildShapeByIndex(i);
  compound.recalculateLocalAabb();
}

}  // namespace

void PhysicsBridge::configureMotion(BodyState& s, const Rigidbody& body) {
  btRigidBody& rb = *s.rb;
  if (body.isKinematic) {
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));  // infinite mass inside the solver
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);  // a sleeping kinematic body pushes nothing
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(std::max(body.mass, kMinMass), s.inertia);
    rb.updateInertiaTensor();
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (body.useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(toBt(gravity_));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

BodyState* PhysicsBridge::newBodyState() {
  BodyState* s = nullptr;
  if (spareBodies_.empty()) {
    s = new BodyState;
  } else {
    s = spareBodies_.back().release();
    spareBodies_.pop_back();
  }
  s->world = &owner_;
  return s;
}

void PhysicsBridge::enableBody(Rigidbody& body) {
  BodyState*& sp = *body.state_;
  if (!sp) sp = newBodyState();
  BodyState& s = *sp;
  if (s.inWorld) return;
  if (!s.rb) {
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(body.mass, kMinMass), nullptr,
                                                emptyShape_.get(), s.inertia);
    ci.m_linearDamping = 0;  // drag is applied by the bridge, in the engine's units
    ci.m_angularDamping = 0;
    ci.m_linearSleepingThreshold = kSleepLinear;
    ci.m_angularSleepingThreshold = kSleepAngular;
    s.rb = std::make_unique<btRigidBody>(ci);
    s.compound = std::make_unique<btCompoundShape>();
    s.owner.kind = ProxyKind::Body;
    s.owner.body = &body;
    s.owner.rb = s.rb.get();
    s.rb->setUserPointer(&s.owner);
    s.rb->setCollisionFlags(s.rb->getCollisionFlags() |
                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  Transform& t = body.transform();
  s.rb->setCenterOfMassTransform(toBt(t.position(), t.rotation()) * shift(s.com));
  s.rb->setLinearVelocity(btVector3(0, 0, 0));
  s.rb->setAngularVelocity(btVector3(0, 0, 0));
  s.rb->clearForces();
  configureMotion(s, body);
  world_->addRigidBody(s.rb.get(), groupOf(body.gameObject()), -1);
  s.inWorld = true;
  ++bodiesVersion_;
  s.serial = ++nextSerial_;
  bodies_.push_back(&body);
  t.localToWorld();
  s.seenVersion = t.version();
  markMassDirty(body);
  // Colliders below that were static, or parts of a body further up, become this body's.
  claimSubtree(body.gameObject());
  jointsDirty_ = true;
}

void PhysicsBridge::claimSubtree(GameObject& go) {
  for (const auto& comp : go.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get())) markDirty(*c, false);
  for (Transform* child : go.transform().children()) claimSubtree(child->gameObject());
}

void PhysicsBridge::disableBody(Rigidbody& body) {
  BodyState* s = live(body);
  if (!s) return;
  dropJointsOf(body);
  world_->removeRigidBody(s->rb.get());
  s->inWorld = false;
  ++bodiesVersion_;
  std::erase(bodies_, &body);
  for (Collider* c : s->parts) {
    ColliderState& cs = *state(*c);
    cs.placement = Placement::None;
    cs.body = nullptr;
    markDirty(*c, false);
  }
  for (Collider* c : s->triggers) {
    ColliderState& cs = *state(*c);
    world_->removeCollisionObject(cs.object.get());
    cs.object.reset();
    cs.placement = Placement::None;
    cs.body = nullptr;
    markDirty(*c, false);
  }
  s->parts.clear();
  s->triggers.clear();
  s->rb->setCollisionShape(emptyShape_.get());
  clearCompound(*s->compound);  // the child shapes stay with their colliders
  s->massDirty = false;
  jointsDirty_ = true;
}

void PhysicsBridge::destroyBody(Rigidbody& body) {
  disableBody(body);
  delete *body.state_;
  *body.state_ = nullptr;
}

void PhysicsBridge::markMassDirty(Rigidbody& body) {
  BodyState* s = state(body);
  if (!s || s->massDirty) return;
  s->massDirty = true;
  dirtyBodies_.emplace_back(body);
}

void PhysicsBridge::setKinematic(Rigidbody& body, bool on) {
  body.isKinematic = on;
  BodyState* s = live(body);
  if (!s) return;
  flush();
  btRigidBody& rb = *s->rb;
  if (rb.isKinematicObject() == on) return;
  // Start from where the transform is now: a kinematic body may have been carried since the
  // last step, and a dynamic one switched to kinematic stops where it is.
  Transform& t = body.transform();
  world_->removeRigidBody(&rb);  // group, mask and gravity are settled when a body is added
  rb.setCenterOfMassTransform(toBt(t.position(), t.rotation()) * shift(s->com));
  configureMotion(*s, body);
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  world_->addRigidBody(&rb, groupOf(body.gameObject()), -1);
  t.localToWorld();
  s->seenVersion = t.version();
}

void PhysicsBridge::rebuildBody(Rigidbody& body) {
  BodyState& s = *state(body);
  s.massDirty = false;
  if (!s.inWorld) return;
  const btTransform pose = objectPose(s);
  std::sort(s.parts.begin(), s.parts.end(),
            [](Collider* a, Collider* b) { return state(*a)->serial < state(*b)->serial; });

  // Centre of mass and inertia from the solid colliders, each taking its share of the mass.
  massParts_.clear();
  for (Collider* c : s.parts) {
    const ColliderState& cs = *state(*c);
    massParts_.push_back(
        {cs.shape.collisionShape(), cs.shape.volume, cs.relPos, cs.relRot, cs.shape.centroid});
  }
  std::optional<vec3> setCenter;
  if (s.comSet) setCenter = s.comLocal * absScale(body.transform());
  const float mass = std::max(body.mass, kMinMass);
  const MassProperties props = massProperties(massParts_, mass, setCenter);
  const vec3 com = props.centerOfMass;
  const btVector3& inertia = props.inertia;
  s.inertia = inertia;

  // The compound is refilled in place, children in serial order, exactly as a new one is built:
  // the order of its children and its tree decide the order contacts are found in.
  btCompoundShape& compound = *s.compound;
  clearCompound(compound);
  for (Collider* c : s.parts) {
    const ColliderState& cs = *state(*c);
    compound.addChildShape(shift(-com) * toBt(cs.relPos, cs.relRot) * shift(cs.shape.offset),
                           cs.shape.collisionShape());
  }

  btRigidBody& rb = *s.rb;
  rb.setCollisionShape(s.parts.empty() ? static_cast<btCollisionShape*>(emptyShape_.get())
                                       : s.compound.get());
  s.com = com;
  rb.setCenterOfMassTransform(pose * shift(com));
  if (!rb.isKinematicObject()) {
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
  }
  // Fast bodies sweep a sphere inside their smallest extent so they do not pass through walls.
  if (!s.parts.empty()) {
    btVector3 lo, hi;
    s.compound->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const float smallest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    rb.setCcdMotionThreshold(smallest);
    rb.setCcdSweptSphereRadius(0.5f * smallest);
  }
  world_->updateSingleAabb(&rb);
  // Contacts and their algorithms were made for the old shape.
  world_->getPairCache()->cleanProxyFromPairs(rb.getBroadphaseHandle(), dispatcher_.get());
  ++s.frameSerial;
  jointsDirty_ = true;
}

}  // namespace tr
