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
  const float travel = std::max(suspensionDistance, 0.f);
  const vec3 hard = t.transformPoint(center);
  float compression = run_->compression;
  if (run_->seesGround) {
    // From the ground the last step found, not the compression it measured: the body has moved
    // since, and on a landing a step's fall would put the wheel in the ground.
    const float along = glm::dot(up, run_->groundNormal);
    if (along > 1e-3f) {
      const float height = glm::dot(hard - run_->ground, run_->groundNormal) / along;
      compression = std::clamp(std::max(radius, 0.01f) + travel - height, 0.f, travel);
    }
  }
  pos = hard - up * (travel - compression);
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
  float maxL, maxS;  // friction limits this step, N·s
  float invLong, invLat;
  bool held;             // the brake holds the wheel still
  float brakeLeft;       // angular momentum the brake can still take, N·m·s
  float jl = 0, js = 0;  // friction impulses so far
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

constexpr int kFrictionPasses = 4;
// m/s of tread sliding under a held wheel above which it rolls with the ground instead; below
// it the wheel stands, so a car braked to a crawl reads 0 rpm and may drive off the other way.
constexpr float kSkid = 0.05f;  // the wheels share one body: a few passes let them agree

}  // namespace

// All wheels, once per step before the solver. Each wheel's spin is its own state: the motor
// turns it, the brake holds it, and the tread's grip couples it to the ground. First every
// suspension pushes, then the grip of all wheels is solved together within each wheel's
// friction circle, so one wheel's push does not undo another's grip.
void PhysicsBridge::simulateWheels(float dt) {
  std::vector<WheelContact> contacts;
  contacts.reserve(wheels_.size());
  // The suspensions push after the grip is solved: the grip sees the velocities the step began
  // with, not the turn one axle's push gives a body that a joint (a trailer's hitch) holds at
  // its other end and takes back in the solver; that turn, seen as slip, walked a parked
  // trailer forward.
  struct Push {
    WheelContact contact;
    btVector3 impulse;
  };
  std::vector<Push> pushes;
  pushes.reserve(wheels_.size());
  for (WheelCollider* wp : wheels_) {
    WheelCollider& w = *wp;
    WheelCollider::Run& run = *w.run_;
    const float r = std::max(w.radius, 0.01f);
    const float inertia = std::max(0.5f * w.mass * r * r, 1e-4f);  // a solid disc
    const float travel = std::max(w.suspensionDistance, 0.f);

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
    float bump = 0;  // m the ground stands above the fully compressed wheel
    run.seesGround = false;
    // The ray looks as far ahead as the wheel falls this step, so the pose of a wheel about to
    // land is already held on the ground.
    float falling = 0;  // m/s the hard point moves down its travel
    if (bs) {
      const btRigidBody& rb = *bs->rb;
      const btVector3 v = rb.getVelocityInLocalPoint(toBt(hard) - rb.getCenterOfMassPosition());
      falling = std::max(0.f, -glm::dot(toGlm(v), up));
    }
    const float look = reach + falling * dt;
    if (bs &&
        wheelRay(*world_, bs->rb.get(), toBt(hard), toBt(hard - up * look), fraction, n, ground)) {
      const float distance = fraction * look;
      run.seesGround = true;
      run.ground = hard - up * distance;
      run.groundNormal = toGlm(n);
      if (distance <= reach) {
        run.grounded = true;
        run.compression = std::clamp(reach - distance, 0.f, travel);
        bump = std::max(0.f, reach - distance - travel);
        fraction = distance / reach;
      }
    }
    const bool onGround = run.grounded && !bs->rb->isStaticOrKinematicObject();

    // The motor turns the wheel up to its rev limit; past it, only the ground can.
    const float maxOmega = std::max(w.maxRpm, 0.f) * 2.f * std::numbers::pi_v<float> / 60.f;
    const float before = run.omega;
    run.omega += w.motorTorque / inertia * dt;
    if (std::abs(run.omega) > maxOmega && run.omega * w.motorTorque > 0)
      run.omega = std::copysign(std::max(maxOmega, std::abs(before)), run.omega);

    // On the ground a brake stronger than the motor acts through the tread (below) and the wheel
    // rolls on with the ground until the car stops, so it never reads 0 rpm while skidding. In
    // the air it takes out up to this much angular momentum, and never turns the wheel back.
    float brake = std::max(w.brakeTorque, 0.f) * dt;
    bool held = false;
    if (onGround && brake > 0 && w.brakeTorque >= std::abs(w.motorTorque)) {
      held = true;
      run.omega = 0;
      brake = (w.brakeTorque - std::abs(w.motorTorque)) * dt;
    } else if (brake > 0) {
      const float momentum = std::abs(run.omega) * inertia;
      if (momentum <= brake) {
        run.omega = 0;
      } else {
        run.omega -= std::copysign(brake / inertia, run.omega);
      }
      brake = 0;
    }
    if (!onGround) continue;  // kinematic bodies: the pose only

    btRigidBody& rb = *bs->rb;
    WheelContact c{&w, &rb, nullptr, {}, {}, {}, {}, r, inertia, 0, 0, 0, 0, held, brake};
    const btVector3 p = toBt(hard - up * (fraction * reach));  // the tread on the ground
    c.rA = p - rb.getCenterOfMassPosition();
    if (!ground->isStaticOrKinematicObject())
      c.other = const_cast<btRigidBody*>(btRigidBody::upcast(ground));
    c.rB = c.other ? p - c.other->getCenterOfMassPosition() : btVector3(0, 0, 0);

    // Suspension: a spring about its rest point along the travel and a damper on the
    // compression speed (from the velocities, which do not jitter as a difference of ray
    // lengths would). It pushes along the ground's normal, never pulls. Past full compression
    // the bump stop takes what the spring cannot: a stiff spring and the closing speed stopped.
    const float compressing = -contactVelocity(c).dot(n);
    float load = std::max(
        0.f, w.spring * (run.compression - w.targetPosition * travel) + w.damper * compressing);
    // The stop lets the wheel close no faster than it reaches full compression within this
    // step (a landing stops at the stop, not a step's fall past it), and eases it back out.
    if (bump > 0) load += 10 * w.spring * bump;
    const float gap = travel - (reach - fraction * reach);  // to full compression, m
    const float allowed = gap > 0 ? gap / dt : 0.2f * gap / dt;
    const float invN = invMassAt(rb, c.rA, n) + (c.other ? invMassAt(*c.other, c.rB, n) : 0);
    if (compressing > allowed && invN > 0) {
      rb.activate(true);
      push(c, n * ((compressing - allowed) / invN));
    }
    if (load > 0) {
      rb.activate(true);
      pushes.push_back({c, n * (load * dt)});
    }
    // Rolling resistance: a torque against the spin, never turning the wheel back. Where it can
    // stop the wheel and the motor is weaker, it holds the car like a light brake, so a parked
    // car stands still.
    if (!held && load > 0) {
      const float resist = std::max(w.rollingResistance, 0.f) * load * r;
      const float momentum = std::abs(run.omega) * inertia;
      if (momentum <= resist * dt && std::abs(w.motorTorque) <= resist) {
        run.omega = 0;
        c.held = held = true;
        c.brakeLeft = resist * dt - momentum;
      } else {
        const float slow = resist * dt / inertia;
        run.omega = std::abs(run.omega) <= slow ? 0 : run.omega - std::copysign(slow, run.omega);
      }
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
      float jl =
          c.jl + (c.held ? -vLong / c.invLong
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

  for (const Push& p : pushes) push(p.contact, p.impulse);

  // A held wheel whose tread still slides (the brake or the grip could not stop the car this
  // step) rolls with the ground; one that stopped the car stands still.
  for (WheelContact& c : contacts) {
    if (!c.held) continue;
    const float slide = contactVelocity(c).dot(c.fwd);
    c.wheel->run_->omega = std::abs(slide) > kSkid ? slide / c.radius : 0;
  }

  for (WheelCollider* w : wheels_) {
    WheelCollider::Run& run = *w->run_;
    run.spin = std::fmod(run.spin + run.omega * dt, 2.f * std::numbers::pi_v<float>);
  }
}

}  // namespace tr
