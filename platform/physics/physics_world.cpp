/*
 * Passes each call on to one PhysicsBridge, owned here and living exactly as long as the world.
 * Only prepareForPlay goes elsewhere: it warms the Bullet heap through a free function that takes
 * no world.
 */
#include "platform/physics/physics_world.h"

#include "platform/physics/bullet_heap.h"
#include "platform/physics/physics_bridge.h"

namespace tr {

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), bridge_(std::make_unique<PhysicsBridge>(*this, scene)) {}

// Defined here because destroying the unique_ptr needs the full PhysicsBridge type, which the
// header only declares.
PhysicsWorld::~PhysicsWorld() = default;

vec3 PhysicsWorld::gravity() const { return bridge_->gravity(); }
void PhysicsWorld::setGravity(vec3 g) { bridge_->setGravity(g); }

bool PhysicsWorld::lineCast(vec3 from, vec3 to, int layerMask, RaycastHit& hit, bool hitTriggers) {
  return bridge_->lineCast(from, to, layerMask, hitTriggers, hit);
}

void PhysicsWorld::fixedStep(float dt) { bridge_->step(dt); }
void PhysicsWorld::prepareShapes(GameObject& root) { bridge_->prepareShapes(root); }
void PhysicsWorld::prepareForPlay() { warmBulletHeap(); }

uint64_t PhysicsWorld::stepCount() const { return bridge_->stepCount(); }
int PhysicsWorld::bodyCount() const { return bridge_->bodyCount(); }

}  // namespace tr
