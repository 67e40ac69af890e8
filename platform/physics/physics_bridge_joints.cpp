/*
 * Keeps the lists of active wheels and hinge joints, and takes joint constraints out of the world.
 * Enabling a joint just lists it and sets jointsDirty_; flush settles the joints after colliders
 * and bodies.
 */
#include "platform/physics/physics_bridge.h"

#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/wheel_collider.h"

namespace tr {

void PhysicsBridge::enableWheel(WheelCollider& w) {
  if (w.run_->registered) return;
  w.run_->registered = true;
  wheels_.push_back(&w);
  reserveWheelScratch();
}

void PhysicsBridge::disableWheel(WheelCollider& w) {
  if (!w.run_->registered) return;
  w.run_->registered = false;
  w.run_->grounded = false;
  std::erase(wheels_, &w);
}

void PhysicsBridge::enableJoint(HingeJoint& j) {
  JointState*& sp = *j.state_;
  if (!sp) {
    sp = new JointState;
    sp->world = &owner_;
  }
  if (sp->registered) return;
  sp->registered = true;
  joints_.push_back(&j);
  jointsDirty_ = true;
}

void PhysicsBridge::disableJoint(HingeJoint& j) {
  JointState* s = state(j);
  if (!s || !s->registered) return;
  dropJoint(*s);
  s->registered = false;
  std::erase(joints_, &j);
}

void PhysicsBridge::destroyJoint(HingeJoint& j) {
  disableJoint(j);
  delete *j.state_;
  *j.state_ = nullptr;
}

void PhysicsBridge::dropJoint(JointState& s) {
  // The world holds a plain pointer to the constraint, so it is removed there before it is freed.
  if (s.constraint) world_->removeConstraint(s.constraint.get());
  s.constraint.reset();
  s.a = s.b = nullptr;
}

// Matches the body at either end; the joints stay registered and lose just their constraint.
void PhysicsBridge::dropJointsOf(const Rigidbody& body) {
  for (HingeJoint* j : joints_) {
    JointState& s = *state(*j);
    if (s.constraint && (s.a == &body || s.b == &body)) dropJoint(s);
  }
}

}  // namespace tr
