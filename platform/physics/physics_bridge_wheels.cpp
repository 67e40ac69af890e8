// The wheels' step, once per physics step before the solver. Each wheel's spin is its own state:
// the motor turns it, the brake holds it, and the tread's grip couples it to the ground. Its
// stages, in order: every wheel finds its ground, spins under motor and brake, and (on the
// ground) loads its suspension and frames its grip; then the grip of all wheels is solved
// together within each wheel's friction circle, so one wheel's push does not undo another's
// grip; then the suspensions push, held wheels settle, and every wheel turns for its pose.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/game_object.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace tr {

namespace {

// Inverse of the mass a body offers to an impulse along `d` at `r` from its centre of mass.
float invMassAt(const btRigidBody& rb, const btVector3& r, const btVector3& d) {
  const btVector3 rd = r.cross(d);
  return rb.getInvMass() + rd.dot(rb.getInvInertiaTensorWorld() * rd);
}

constexpr int kFrictionPasses = 4;  // the wheels share one body: a few passes let them agree
// m/s of tread sliding under a held wheel above which it rolls with the ground instead; below
// it the wheel stands, so a car braked to a crawl reads 0 rpm and may drive off the other way.
constexpr float kSkid = 0.05f;

}  // namespace

// What a wheel's ray found this step.
struct PhysicsBridge::WheelGround {
  BodyState* body = nullptr;  // the wheel's body in the world, or null
  const btCollisionObject* object = nullptr;
  btVector3 normal{0, 0, 0};
  quat rot;            // the wheel's rotation in the world
  vec3 up, hard;       // its up and its hard point
  float fraction = 1;  // of the reach, to the ground
  float reach = 0;     // travel and radius, m
  float bump = 0;      // m the ground stands above the fully compressed wheel
};

btVector3 PhysicsBridge::contactVelocity(const WheelContact& c) {
  btVector3 v = c.rb->getVelocityInLocalPoint(c.rA);
  if (c.other) v -= c.other->getVelocityInLocalPoint(c.rB);
  return v;
}

void PhysicsBridge::push(const WheelContact& c, const btVector3& j) {
  c.rb->applyImpulse(j, c.rA);
  if (c.other) {
    c.other->activate(true);
    c.other->applyImpulse(-j, c.rB);
  }
}

void PhysicsBridge::reserveWheelScratch() {
  wheelContacts_.reserve(wheels_.size());
  wheelPushes_.reserve(wheels_.size());
}

void PhysicsBridge::simulateWheels(float dt) {
  wheelContacts_.clear();
  wheelPushes_.clear();
  for (WheelCollider* w : wheels_) prepareWheel(*w, dt);
  solveWheelGrip();
  // The suspensions push after the grip is solved: the grip sees the velocities the step began
  // with, not the turn one axle's push gives a body that a joint (a trailer's hitch) holds at
  // its other end and takes back in the solver; that turn, seen as slip, walked a parked
  // trailer forward.
  for (const WheelPush& p : wheelPushes_) push(p.contact, p.impulse);
  settleHeldWheels();
  for (WheelCollider* w : wheels_) {
    WheelCollider::Run& run = *w->run_;
    run.spin = std::fmod(run.spin + run.omega * dt, 2.f * std::numbers::pi_v<float>);
  }
}

void PhysicsBridge::prepareWheel(WheelCollider& w, float dt) {
  WheelCollider::Run& run = *w.run_;
  const float r = std::max(w.radius, 0.01f);
  const float inertia = std::max(0.5f * w.mass * r * r, 1e-4f);  // a solid disc
  const WheelGround g = findGround(w, r, dt);
  const bool onGround = run.grounded && !g.body->rb->isStaticOrKinematicObject();
  WheelContact c{&w, nullptr, nullptr, {}, {}, {}, {}, r, inertia, 0, 0, 0, 0, false, 0};
  spinWheel(w, onGround, c, dt);
  if (!onGround) return;  // kinematic bodies: the pose only

  btRigidBody& rb = *g.body->rb;
  c.rb = &rb;
  const btVector3 p = toBt(g.hard - g.up * (g.fraction * g.reach));  // the tread on the ground
  c.rA = p - rb.getCenterOfMassPosition();
  if (!g.object->isStaticOrKinematicObject())
    c.other = const_cast<btRigidBody*>(btRigidBody::upcast(g.object));
  c.rB = c.other ? p - c.other->getCenterOfMassPosition() : btVector3(0, 0, 0);

  const float load = loadSuspension(w, g, c, dt);
  if (!c.held && load > 0) resistRolling(w, load, c, dt);
  if (frameGrip(w, g, load, c, dt)) wheelContacts_.push_back(c);
}

PhysicsBridge::WheelGround PhysicsBridge::findGround(WheelCollider& w, float r, float dt) {
  WheelCollider::Run& run = *w.run_;
  const float travel = std::max(w.suspensionDistance, 0.f);
  run.grounded = false;
  run.compression = 0;
  WheelGround g;
  Rigidbody* body = nearestBody(w.transform());
  g.body = body ? live(*body) : nullptr;
  const Transform& t = w.transform();
  g.rot = t.rotation();
  g.up = g.rot * kUp;
  g.hard = t.transformPoint(w.center);
  g.reach = travel + r;
  run.seesGround = false;
  // The ray looks as far ahead as the wheel falls this step, so the pose of a wheel about to
  // land is already held on the ground.
  float falling = 0;  // m/s the hard point moves down its travel
  if (g.body) {
    const btRigidBody& rb = *g.body->rb;
    const btVector3 v = rb.getVelocityInLocalPoint(toBt(g.hard) - rb.getCenterOfMassPosition());
    falling = std::max(0.f, -glm::dot(toGlm(v), g.up));
  }
  const float look = g.reach + falling * dt;
  if (g.body && wheelRay(*world_, g.body->rb.get(), toBt(g.hard), toBt(g.hard - g.up * look),
                         g.fraction, g.normal, g.object)) {
    const float distance = g.fraction * look;
    run.seesGround = true;
    run.ground = g.hard - g.up * distance;
    run.groundNormal = toGlm(g.normal);
    if (distance <= g.reach) {
      run.grounded = true;
      run.compression = std::clamp(g.reach - distance, 0.f, travel);
      g.bump = std::max(0.f, g.reach - distance - travel);
      g.fraction = distance / g.reach;
    }
  }
  return g;
}

void PhysicsBridge::spinWheel(WheelCollider& w, bool onGround, WheelContact& c, float dt) {
  WheelCollider::Run& run = *w.run_;
  const float inertia = c.inertia;
  // The motor turns the wheel up to its rev limit; past it, only the ground can.
  const float maxOmega = std::max(w.maxRpm, 0.f) * 2.f * std::numbers::pi_v<float> / 60.f;
  const float before = run.omega;
  run.omega += w.motorTorque / inertia * dt;
  if (std::abs(run.omega) > maxOmega && run.omega * w.motorTorque > 0)
    run.omega = std::copysign(std::max(maxOmega, std::abs(before)), run.omega);

  // On the ground a brake stronger than the motor acts through the tread (solveWheelGrip) and
  // the wheel rolls on with the ground until the car stops, so it never reads 0 rpm while
  // skidding. In the air it takes out up to this much angular momentum, and never turns the
  // wheel back.
  float brake = std::max(w.brakeTorque, 0.f) * dt;
  if (onGround && brake > 0 && w.brakeTorque >= std::abs(w.motorTorque)) {
    c.held = true;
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
  c.brakeLeft = brake;
}

float PhysicsBridge::loadSuspension(const WheelCollider& w, const WheelGround& g, WheelContact& c,
                                    float dt) {
  const WheelCollider::Run& run = *w.run_;
  btRigidBody& rb = *c.rb;
  const btVector3& n = g.normal;
  const float travel = std::max(w.suspensionDistance, 0.f);
  // A spring about its rest point along the travel and a damper on the compression speed (from
  // the velocities, which do not jitter as a difference of ray lengths would). It pushes along
  // the ground's normal, never pulls. Past full compression the bump stop takes what the spring
  // cannot: a stiff spring and the closing speed stopped.
  const float compressing = -contactVelocity(c).dot(n);
  float load = std::max(
      0.f, w.spring * (run.compression - w.targetPosition * travel) + w.damper * compressing);
  // The stop lets the wheel close no faster than it reaches full compression within this
  // step (a landing stops at the stop, not a step's fall past it), and eases it back out.
  if (g.bump > 0) load += 10 * w.spring * g.bump;
  const float gap = travel - (g.reach - g.fraction * g.reach);  // to full compression, m
  const float allowed = gap > 0 ? gap / dt : 0.2f * gap / dt;
  const float invN = invMassAt(rb, c.rA, n) + (c.other ? invMassAt(*c.other, c.rB, n) : 0);
  if (compressing > allowed && invN > 0) {
    rb.activate(true);
    push(c, n * ((compressing - allowed) / invN));
  }
  if (load > 0) {
    rb.activate(true);
    wheelPushes_.push_back({c, n * (load * dt)});
  }
  return load;
}

void PhysicsBridge::resistRolling(WheelCollider& w, float load, WheelContact& c, float dt) {
  // A torque against the spin, never turning the wheel back. Where it can stop the wheel and
  // the motor is weaker, it holds the car like a light brake, so a parked car stands still.
  WheelCollider::Run& run = *w.run_;
  const float resist = std::max(w.rollingResistance, 0.f) * load * c.radius;
  const float momentum = std::abs(run.omega) * c.inertia;
  if (momentum <= resist * dt && std::abs(w.motorTorque) <= resist) {
    run.omega = 0;
    c.held = true;
    c.brakeLeft = resist * dt - momentum;
  } else {
    const float slow = resist * dt / c.inertia;
    run.omega = std::abs(run.omega) <= slow ? 0 : run.omega - std::copysign(slow, run.omega);
  }
}

bool PhysicsBridge::frameGrip(const WheelCollider& w, const WheelGround& g, float load,
                              WheelContact& c, float dt) {
  const btRigidBody& rb = *c.rb;
  const btVector3& n = g.normal;
  btVector3 fwd = toBt(g.rot * angleAxis(w.steerAngle, kUp) * kForward);
  fwd -= n * fwd.dot(n);
  if (fwd.length2() < 1e-8f) return false;
  c.fwd = fwd.normalized();
  c.side = n.cross(c.fwd).normalized();
  c.invLong = invMassAt(rb, c.rA, c.fwd) + (c.other ? invMassAt(*c.other, c.rB, c.fwd) : 0);
  c.invLat = invMassAt(rb, c.rA, c.side) + (c.other ? invMassAt(*c.other, c.rB, c.side) : 0);
  c.maxL = std::max(w.forwardFriction, 0.f) * load * dt;
  c.maxS = std::max(w.sidewaysFriction, 0.f) * load * dt;
  return c.invLong > 0 && c.invLat > 0 && (c.maxL > 0 || c.maxS > 0);
}

void PhysicsBridge::solveWheelGrip() {
  for (int pass = 0; pass < kFrictionPasses; ++pass) {
    for (WheelContact& c : wheelContacts_) {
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
}

void PhysicsBridge::settleHeldWheels() {
  // A held wheel whose tread still slides (the brake or the grip could not stop the car this
  // step) rolls with the ground; one that stopped the car stands still.
  for (WheelContact& c : wheelContacts_) {
    if (!c.held) continue;
    const float slide = contactVelocity(c).dot(c.fwd);
    c.wheel->run_->omega = std::abs(slide) > kSkid ? slide / c.radius : 0;
  }
}

}  // namespace tr
