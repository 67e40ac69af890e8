/*
 * Passes a collider's lifecycle and edits on to the physics bridge. Enabling finds the bridge
 * through the scene; the other notifications go through the collider's state and are skipped while
 * that is null, leaving just the field changed.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/physics_world.h"

namespace tr {

namespace {
PhysicsBridge* bridgeOf(const ColliderState* s) { return s ? &s->world->bridge() : nullptr; }
}  // namespace

Collider::~Collider() {
  if (*state_) bridgeOf(*state_)->destroyCollider(*this);
}

void Collider::onEnable() { scene().system<PhysicsWorld>().bridge().enableCollider(*this); }

void Collider::onDisable() {
  if (PhysicsBridge* b = bridgeOf(*state_)) b->disableCollider(*this);
}

void Collider::onDestroy() {
  if (PhysicsBridge* b = bridgeOf(*state_)) b->destroyCollider(*this);
}

void Collider::setTrigger(bool on) {
  if (trigger == on) return;
  trigger = on;
  // The shape's inputs are untouched here, so this passes false where shapeChanged passes true.
  if (PhysicsBridge* b = bridgeOf(*state_)) b->markDirty(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const { return PhysicsBridge::nearestBody(transform()); }

void Collider::shapeChanged() {
  if (PhysicsBridge* b = bridgeOf(*state_)) b->markDirty(*this, true);
}

}  // namespace tr
