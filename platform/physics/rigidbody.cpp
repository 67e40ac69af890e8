/*
 * Reaches Bullet through state_, a pointer that stays null until the body is given a state. Calls
 * that can be kept for later test state_ itself; calls that need the btRigidBody ask
 * PhysicsBridge::live and do nothing, or return a neutral value, when it gives null. Mass and
 * centre-of-mass changes are only marked dirty, so the methods that depend on the results call
 * flush() before using them.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/physics_world.h"

namespace tr {

namespace {
// A null state gives a null bridge, so a caller must test either the state or the result before
// using it.
PhysicsBridge* bridgeOf(const BodyState* s) { return s ? &s->world->bridge() : nullptr; }
}  // namespace

// Goes through the world stored in the state, so teardown does not look up a scene system.
Rigidbody::~Rigidbody() {
  if (*state_) bridgeOf(*state_)->destroyBody(*this);
}

void Rigidbody::onEnable() { scene().system<PhysicsWorld>().bridge().enableBody(*this); }

void Rigidbody::onDisable() {
  if (PhysicsBridge* b = bridgeOf(*state_)) b->disableBody(*this);
}

void Rigidbody::onDestroy() {
  if (PhysicsBridge* b = bridgeOf(*state_)) b->destroyBody(*this);
}

// Without a state there is nothing in Bullet to switch, so the flag alone is stored for when the
// body is created.
void Rigidbody::setKinematic(bool on) {
  if (PhysicsBridge* b = bridgeOf(*state_)) b->setKinematic(*this, on);
  else isKinematic = on;
}

vec3 Rigidbody::velocity() const {
  const BodyState* s = PhysicsBridge::live(*this);
  return s ? toGlm(s->rb->getLinearVelocity()) : vec3(0);
}

// Ignored for a kinematic body, whose motion comes from its transform. The wake-up matters because
// setting a velocity does not wake a Bullet body, and a sleeping one is not moved.
void Rigidbody::setVelocity(vec3 v) {
  BodyState* s = PhysicsBridge::live(*this);
  if (!s || s->rb->isKinematicObject()) return;
  s->rb->activate(true);
  s->rb->setLinearVelocity(toBt(v));
}

vec3 Rigidbody::angularVelocity() const {
  const BodyState* s = PhysicsBridge::live(*this);
  return s ? toGlm(s->rb->getAngularVelocity()) : vec3(0);
}

void Rigidbody::setAngularVelocity(vec3 w) {
  BodyState* s = PhysicsBridge::live(*this);
  if (!s || s->rb->isKinematicObject()) return;
  s->rb->activate(true);
  s->rb->setAngularVelocity(toBt(w));
}

vec3 Rigidbody::pointVelocity(vec3 p) const {
  const BodyState* s = PhysicsBridge::live(*this);
  if (!s) return vec3(0);
  // Bullet wants the offset from the centre of mass in world axes and returns v + ω × r. With ω =
  // (0, 2, 0) and an offset of (1, 0, 0), the spin adds (0, 0, -2).
  return toGlm(s->rb->getVelocityInLocalPoint(toBt(p) - s->rb->getCenterOfMassPosition()));
}

void Rigidbody::setMass(float kg) {
  mass = kg;
  if (*state_) bridgeOf(*state_)->markMassDirty(*this);
}

void Rigidbody::setUseGravity(bool on) {
  useGravity = on;
  BodyState* s = PhysicsBridge::live(*this);
  if (!s || s->rb->isKinematicObject()) return;
  btRigidBody& rb = *s->rb;
  if (on) {
    // Without the flag, Bullet gives the body the world's gravity again when it is added to the
    // world or the world's gravity changes. The flag does not clear the gravity already stored in
    // the body, so both branches set that as well.
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(toBt(s->world->gravity()));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  // A body asleep in mid-air would otherwise hang there after gravity is switched on.
  rb.activate(true);
}

void Rigidbody::setCenterOfMass(vec3 local) {
  if (!*state_)  // not in the world yet: kept for when it joins
    *state_ = scene().system<PhysicsWorld>().bridge().newBodyState();
  BodyState& s = **state_;
  s.comSet = true;
  s.comLocal = local;
  bridgeOf(&s)->markMassDirty(*this);
}

// comLocal keeps its old value; comSet alone decides whether it counts.
void Rigidbody::resetCenterOfMass() {
  if (!*state_) return;
  (*state_)->comSet = false;
  bridgeOf(*state_)->markMassDirty(*this);
}

vec3 Rigidbody::centerOfMass() const {
  BodyState* s = *state_;
  if (!s) return vec3(0);
  if (s->inWorld) s->world->bridge().flush();
  if (s->comSet) return s->comLocal;
  const vec3 scale = glm::abs(transform().lossyScale());
  // The computed centre includes the object's scale, so it is divided out to match the local frame
  // of setCenterOfMass: com.x = 0.5 under a scale of 2 gives 0.25. An axis scaled to zero gives 0
  // instead of a division by zero.
  return vec3(scale.x != 0 ? s->com.x / scale.x : 0, scale.y != 0 ? s->com.y / scale.y : 0,
              scale.z != 0 ? s->com.z / scale.z : 0);
}

vec3 Rigidbody::worldCenterOfMass() const {
  BodyState* s = PhysicsBridge::live(*this);
  if (!s) return transform().transformPoint(centerOfMass());
  s->world->bridge().flush();
  return toGlm(s->rb->getCenterOfMassPosition());
}

void Rigidbody::addImpulse(vec3 j) {
  // Traced before the checks below, so the trace also shows impulses that a kinematic or absent
  // body ignores.
  Trace& trace = engine().trace();
  if (trace.on())
    trace.event("impulse").str("object", gameObject().name).str("kind", "linear").vec("v", j).end();
  BodyState* s = PhysicsBridge::live(*this);
  if (!s) return;
  s->world->bridge().flush();  // the mass may have been set since the body was made
  if (s->rb->isKinematicObject()) return;
  s->rb->activate(true);  // a sleeping body ignores impulses
  s->rb->applyCentralImpulse(toBt(j));
}

void Rigidbody::addTorqueImpulse(vec3 l) {
  Trace& trace = engine().trace();
  if (trace.on())
    trace.event("impulse")
        .str("object", gameObject().name)
        .str("kind", "angular")
        .vec("v", l)
        .end();
  BodyState* s = PhysicsBridge::live(*this);
  if (!s) return;
  s->world->bridge().flush();  // the inertia follows the colliders
  if (s->rb->isKinematicObject()) return;
  s->rb->activate(true);
  s->rb->applyTorqueImpulse(toBt(l));
}

bool Rigidbody::isSleeping() const {
  const BodyState* s = PhysicsBridge::live(*this);
  // A kinematic body never counts as sleeping, whatever its activation state in Bullet.
  return s && !s->rb->isKinematicObject() && !s->rb->isActive();
}

void Rigidbody::wakeUp() {
  if (BodyState* s = PhysicsBridge::live(*this); s && !s->rb->isKinematicObject())
    s->rb->activate(true);
}

}  // namespace tr
