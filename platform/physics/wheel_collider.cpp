#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {

float WheelCollider::rpm() const { return run_->omega * 60.f / (2.f * std::numbers::pi_v<float>); }

Rigidbody* WheelCollider::attachedRigidbody() const {
  return PhysicsBridge::nearestBody(transform());
}

void WheelCollider::getWorldPose(vec3& pos, quat& rot) const {
  const Transform& t = transform();
  const quat r = t.rotation();
  const vec3 up = r * kUp;
  pos = t.transformPoint(center) - up * (std::max(suspensionDistance, 0.f) - run_->compression);
  rot = r * angleAxis(steerAngle, kUp) * glm::angleAxis(run_->spin, kRight);
}

void WheelCollider::onEnable() { scene().system<PhysicsWorld>().bridge().enableWheel(*this); }

void WheelCollider::onDisable() {
  if (PhysicsWorld* w = scene().findSystem<PhysicsWorld>()) w->bridge().disableWheel(*this);
}

namespace {

// Inverse of the mass a body offers to an impulse along `d` at `r` from its centre of mass.
float invMassAt(const btRigidBody& rb, const btVector3& r, const btVector3& d) {
  const btVector3 rd = r.cross(d);
  return rb.getInvMass() + rd.dot(rb.getInvInertiaTensorWorld() * rd);
}

}  // namespace

namespace {

// One grounded wheel's contact for this step.
struct WheelContact {
  WheelCollider* wheel;
  btRigidBody* rb;
  btRigidBody* other;  // dynamic ground, or null
  btVector3 rA, rB, fwd, side;
  float radius, inertia;
  float maxL, maxS;     // friction limits this step, N·s
  float invLong, invLat;
  bool held;            // the brake holds the wheel still
  float brakeLeft;      // angular momentum the brake can still take, N·m·s
  float jl = 0, js = 0; // friction impulses so far
};

btVector3 contactVelocity(const WheelContact& c) {
  btVector3 v = c.rb->getVelocityInLocalPoint(c.rA);
  if (c.other) v -= c.other->getVelocityInLocalPoint(c.rB);
  return v;
}

void push(const WheelContact& c, const btVector3& j) {
  c.rb->applyImpulse(j, c.rA);
  if (c.other) {
    c.other->activate(true);
    c.other->applyImpulse(-j, c.rB);
  }
}

constexpr int kFrictionPasses = 4;  // the wheels share one body: a few passes let them agree

}  // namespace

// All wheels, once per step before the solver. Each wheel's spin is its own state: the motor
// turns it, the brake holds it, and the tread's grip couples it to the ground. First every
// suspension pushes, then the grip of all wheels is solved together within each wheel's
// friction circle, so one wheel's push does not undo another's grip.
void PhysicsBridge::simulateWheels(float dt) {
  std::vector<WheelContact> contacts;
  contacts.reserve(wheels_.size());
  for (WheelCollider* wp : wheels_) {
    WheelCollider& w = *wp;
    WheelCollider::Run& run = *w.run_;
    const float r = std::max(w.radius, 0.01f);
    const float inertia = std::max(0.5f * w.mass * r * r, 1e-4f);  // a solid disc
    const float travel = std::max(w.suspensionDistance, 0.f);

    run.omega += w.motorTorque / inertia * dt;
    // The brake takes out up to this much angular momentum, and never turns the wheel back.
    float brake = std::max(w.brakeTorque, 0.f) * dt;
    bool held = false;
    if (brake > 0) {
      const float momentum = std::abs(run.omega) * inertia;
      if (momentum <= brake) {
        run.omega = 0;
        held = true;
        brake -= momentum;
      } else {
        run.omega -= std::copysign(brake / inertia, run.omega);
        brake = 0;
      }
    }

    run.grounded = false;
    run.compression = 0;
    Rigidbody* body = nearestBody(w.transform());
    BodyState* bs = body ? live(*body) : nullptr;
    float fraction = 1;
    btVector3 n;
    const btCollisionObject* ground = nullptr;
    const Transform& t = w.transform();
    const quat rot = t.rotation();
    const vec3 up = rot * kUp;
    const vec3 hard = t.transformPoint(w.center);
    const float reach = travel + r;
    if (bs && wheelRay(*world_, bs->rb.get(), toBt(hard), toBt(hard - up * reach), fraction, n,
                       ground)) {
      run.grounded = true;
      run.compression = std::clamp(reach - fraction * reach, 0.f, travel);
    }
    if (!run.grounded || bs->rb->isStaticOrKinematicObject()) continue;  // kinematic: pose only

    btRigidBody& rb = *bs->rb;
    WheelContact c{&w, &rb, nullptr, {}, {}, {}, {}, r, inertia, 0, 0, 0, 0, held, brake};
    const btVector3 p = toBt(hard - up * (fraction * reach));  // the tread on the ground
    c.rA = p - rb.getCenterOfMassPosition();
    if (!ground->isStaticOrKinematicObject())
      c.other = const_cast<btRigidBody*>(btRigidBody::upcast(ground));
    c.rB = c.other ? p - c.other->getCenterOfMassPosition() : btVector3(0, 0, 0);

    // Suspension: a spring about its rest point along the travel and a damper on the
    // compression speed (from the velocities, which do not jitter as a difference of ray
    // lengths would). It pushes along the ground's normal, never pulls.
    const float compressing = -contactVelocity(c).dot(n);
    const float load = std::max(
        0.f, w.spring * (run.compression - w.targetPosition * travel) + w.damper * compressing);
    if (load > 0) {
      rb.activate(true);
      push(c, n * (load * dt));
    }

    btVector3 fwd = toBt(rot * angleAxis(w.steerAngle, kUp) * kForward);
    fwd -= n * fwd.dot(n);
    if (fwd.length2() < 1e-8f) continue;
    c.fwd = fwd.normalized();
    c.side = n.cross(c.fwd).normalized();
    c.invLong = invMassAt(rb, c.rA, c.fwd) + (c.other ? invMassAt(*c.other, c.rB, c.fwd) : 0);
    c.invLat = invMassAt(rb, c.rA, c.side) + (c.other ? invMassAt(*c.other, c.rB, c.side) : 0);
    c.maxL = std::max(w.forwardFriction, 0.f) * load * dt;
    c.maxS = std::max(w.sidewaysFriction, 0.f) * load * dt;
    if (c.invLong > 0 && c.invLat > 0 && (c.maxL > 0 || c.maxS > 0)) contacts.push_back(c);
  }

  for (int pass = 0; pass < kFrictionPasses; ++pass) {
    for (WheelContact& c : contacts) {
      const btVector3 v = contactVelocity(c);
      const float vLong = v.dot(c.fwd), vLat = v.dot(c.side);
      const float r = c.radius;
      // A held wheel stops the body through the body's mass alone; a turning one shares the
      // slip with its own spin.
      float jl = c.jl + (c.held ? -vLong / c.invLong
                                : -(vLong - c.wheel->run_->omega * r) / (c.invLong + r * r / c.inertia));
      float js = c.js - vLat / c.invLat;
      if (!(c.maxL > 0)) jl = 0;
      if (!(c.maxS > 0)) js = 0;
      const float e = (c.maxL > 0 ? (jl / c.maxL) * (jl / c.maxL) : 0) +
                      (c.maxS > 0 ? (js / c.maxS) * (js / c.maxS) : 0);
      if (e > 1) {
        const float k = 1.f / std::sqrt(e);
        jl *= k;
        js *= k;
      }
      if (c.held) jl = std::clamp(jl, -c.brakeLeft / r, c.brakeLeft / r);
      const float dl = jl - c.jl, ds = js - c.js;
      c.jl = jl;
      c.js = js;
      if (!c.held) c.wheel->run_->omega -= dl * r / c.inertia;
      if (dl != 0 || ds != 0) push(c, c.fwd * dl + c.side * ds);
    }
  }

  for (WheelCollider* w : wheels_) {
    WheelCollider::Run& run = *w->run_;
    run.spin = std::fmod(run.spin + run.omega * dt, 2.f * std::numbers::pi_v<float>);
  }
}

}  // namespace tr
