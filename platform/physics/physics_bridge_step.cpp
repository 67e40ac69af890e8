#include "platform/physics/physics_bridge.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {

void PhysicsBridge::flush() {
  // Placing a collider can dirty its body; rebuilding a body dirties nothing new.
  // Resolving and rebuilding call no handlers, so nothing flushes inside a batch; the batch
  // lists keep their storage from flush to flush.
  while (!dirtyColliders_.empty()) {
    colliderBatch_.swap(dirtyColliders_);
    for (auto& ref : colliderBatch_)
      if (Collider* c = ref.get())
        if (ColliderState* s = state(*c); s && s->dirty) resolve(*c);
    colliderBatch_.clear();
  }
  if (!dirtyBodies_.empty()) {
    bodyBatch_.swap(dirtyBodies_);
    for (auto& ref : bodyBatch_)
      if (Rigidbody* b = ref.get())
        if (BodyState* s = state(*b); s && s->massDirty) rebuildBody(*b);
    bodyBatch_.clear();
  }
  if (jointsDirty_) {
    jointsDirty_ = false;
    for (HingeJoint* j : joints_) settleJoint(*j);
  }
}

void PhysicsBridge::followTransforms() {
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    Transform& t = body->transform();
    if (t.version() != s.seenVersion) {
      // Moved by something other than physics: a kinematic body follows (its velocity is derived
      // from the move), a dynamic one is put there.
      const btTransform pose = toBt(t.position(), t.rotation()) * shift(s.com);
      btRigidBody& rb = *s.rb;
      if (rb.isKinematicObject()) {
        rb.setWorldTransform(pose);
      } else {
        rb.setCenterOfMassTransform(pose);
        rb.activate(true);
      }
      world_->updateSingleAabb(&rb);
      const vec3 scale = absScale(t);
      for (Collider* c : s.parts)
        if (&c->gameObject() == &body->gameObject() && state(*c)->builtScale != scale)
          markDirty(*c, false);
      for (Collider* c : s.triggers)
        if (&c->gameObject() == &body->gameObject() && state(*c)->builtScale != scale)
          markDirty(*c, false);
      t.localToWorld();
      s.seenVersion = t.version();
    }
    // Colliders on child objects: moved within the body, or taken out of its hierarchy (the
    // core has no re-parent callback, so this is where it shows).
    auto checkChild = [&](Collider* c, bool part) {
      if (&c->gameObject() == &body->gameObject()) return;
      ColliderState& cs = *state(*c);
      if (owner(*c) != body || absScale(c->transform()) != cs.builtScale) {
        markDirty(*c, false);
      } else if (relativeChanged(*c, *body) && part) {
        markMassDirty(*body);
      }
    };
    for (Collider* c : s.parts) checkChild(c, true);
    for (Collider* c : s.triggers) checkChild(c, false);
  }
  for (Collider* c : fixed_) {
    ColliderState& s = *state(*c);
    Transform& t = c->transform();
    if (t.version() == s.seenVersion) continue;
    if (owner(*c)) {
      markDirty(*c, false);  // moved under a body: it becomes one of its parts
    } else {
      const vec3 p = t.position();
      const quat r = t.rotation();
      if (p != s.worldPos || r != s.worldRot) {
        s.worldPos = p;
        s.worldRot = r;
        s.object->setWorldTransform(standaloneWorld(s, *c));
        world_->updateSingleAabb(s.object.get());
      }
      if (absScale(t) != s.builtScale) markDirty(*c, false);
    }
    t.localToWorld();
    s.seenVersion = t.version();
  }
}

void PhysicsBridge::poseBodyTriggers() {
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    if (s.triggers.empty()) continue;
    const btTransform pose = objectPose(s);
    for (Collider* c : s.triggers) {
      ColliderState& cs = *state(*c);
      cs.object->setWorldTransform(pose * toBt(cs.relPos, cs.relRot) * shift(cs.shape.offset));
    }
  }
}

void PhysicsBridge::preTickThunk(btDynamicsWorld* world, btScalar dt) {
  static_cast<PhysicsBridge*>(world->getWorldUserInfo())->preTick(dt);
}

void PhysicsBridge::preTick(float dt) {
  // Runs inside the step, after kinematic velocities are derived and before the solver adds
  // gravity: the contact reports' velocities are the ones before the solver acts.
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    btRigidBody& rb = *s.rb;
    if (rb.isKinematicObject()) {
      s.preVelocity = toGlm(rb.getLinearVelocity());
      continue;
    }
    if (!rb.isActive()) {
      s.preVelocity = vec3(0);
      continue;
    }
    s.preVelocity = toGlm(rb.getLinearVelocity());
    // Drag as a rate: v' = (v + g dt) / (1 + c dt), with gravity still to come from the solver.
    if (body->drag > 0) {
      const btVector3 gdt = rb.getGravity() * dt;
      const float k = 1.f / (1.f + body->drag * dt);
      rb.setLinearVelocity(k * (rb.getLinearVelocity() + gdt) - gdt);
    }
    if (body->airResistance > 0 && rb.getInvMass() > 0) {
      // Quadratic air drag, taken implicitly so a light body can never be turned back.
      const btVector3 v = rb.getLinearVelocity();
      rb.setLinearVelocity(v / (1.f + body->airResistance * v.length() * rb.getInvMass() * dt));
    }
    if (body->angularDrag > 0)
      rb.setAngularVelocity(rb.getAngularVelocity() / (1.f + body->angularDrag * dt));
    // A spin impulse on a light body would otherwise turn into a sideways shot at its first bounce.
    const btScalar spin = rb.getAngularVelocity().length();
    if (body->maxAngularVelocity >= 0 && spin > body->maxAngularVelocity)
      rb.setAngularVelocity(rb.getAngularVelocity() * (body->maxAngularVelocity / spin));
  }
  if (!wheels_.empty()) {
    ensureAabbs();
    simulateWheels(dt);
  }
}

void PhysicsBridge::ensureAabbs() {
  // After a step the broadphase still holds the boxes from before integration.
  if (!aabbsStale_) return;
  world_->updateAabbs();
  aabbsStale_ = false;
}

void PhysicsBridge::writeBack() {
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    const btRigidBody& rb = *s.rb;
    if (rb.isStaticOrKinematicObject() || !rb.isActive()) continue;
    const btTransform pose = objectPose(s);
    Transform& t = body->transform();
    t.setPositionAndRotation(toGlm(pose.getOrigin()), toGlm(pose.getRotation()));
    t.localToWorld();
    s.seenVersion = t.version();
  }
}

void PhysicsBridge::step(float dt) {
  if (!(dt > 0)) return;
  flush();
  followTransforms();
  flush();
  poseBodyTriggers();
  // One internal step per call: forces and the tick callbacks act exactly once.
  world_->stepSimulation(dt, 0);
  ++steps_;
  aabbsStale_ = true;
  writeBack();
  contacts_->afterStep(*dispatcher_);
}

}  // namespace tr
