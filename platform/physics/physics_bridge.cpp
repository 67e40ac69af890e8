#include "platform/physics/physics_bridge.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/geometry/mesh.h"
#include "platform/physics/bullet_heap.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace tr {

namespace {

// Before Bullet allocates anything, as the program starts (bullet_heap.h).
[[maybe_unused]] const bool bulletHeapReady = (installBulletHeap(), true);

constexpr size_t kListRoom = 128;

constexpr float kSlidingSpeed = 0.05f;  // m/s of tangential motion above which friction is dynamic

// Which pairs Bullet considers at all: something must move; two solids need a dynamic body
// (kinematic and static solids pass through each other silently); a trigger pairs with anything
// that moves; never two parts of one body.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ProxyOwner* a = ownerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ProxyOwner* b = ownerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;
    if (!a->moving() && !b->moving()) return false;
    if (a->isTrigger() || b->isTrigger()) return true;
    return a->dynamicBody() || b->dynamicBody();
  }
};

const PhysicsMaterial* materialAt(const btCollisionObjectWrapper* w) {
  // The leaf shape is a compound's child (a collider's own shape) or a triangle of a static mesh.
  Collider* c = colliderOfShape(w->getCollisionShape());
  if (!c)
    if (const ProxyOwner* o = ownerOf(w->getCollisionObject())) c = o->collider;
  return c ? c->material.get() : nullptr;
}

btVector3 velocityAt(const btCollisionObject* o, const btVector3& p) {
  const btRigidBody* rb = btRigidBody::upcast(o);
  return rb ? rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// Every new or refreshed contact point takes the average of the two materials as they are now,
// so a material changed between steps acts from the next step.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  struct Surface {
    float bounciness = 0, dynamicFriction = 0.6f, staticFriction = 0.6f;  // PhysicsMaterial's
  };
  auto surface = [](const PhysicsMaterial* m) {
    return m ? Surface{m->bounciness, m->dynamicFriction, m->staticFriction} : Surface{};
  };
  const Surface a = surface(materialAt(w0));
  const Surface b = surface(materialAt(w1));
  cp.m_combinedRestitution = std::clamp(0.5f * (a.bounciness + b.bounciness), 0.f, 1.f);
  const btVector3 p = cp.getPositionWorldOnB();
  btVector3 rel = velocityAt(w0->getCollisionObject(), p) - velocityAt(w1->getCollisionObject(), p);
  const btVector3& n = cp.m_normalWorldOnB;
  btVector3 tangential = rel - n * rel.dot(n);
  const bool sliding = tangential.length2() > kSlidingSpeed * kSlidingSpeed;
  const float f = sliding ? 0.5f * (a.dynamicFriction + b.dynamicFriction)
                          : 0.5f * (a.staticFriction + b.staticFriction);
  cp.m_combinedFriction = std::max(0.f, f);
  return true;
}

// Bullet refreshes the box of every active object each step, and triggers stay active (so a
// body asleep inside one stays inside). Static objects' boxes change only when the bridge moves
// or rebuilds them, and it updates them itself then; every step they would be the same again.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override {
    BT_PROFILE("updateAabbs");
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (o->isStaticObject()) continue;
      if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }
  }
};

// The solver's arrays of the step keep their size from step to step, but a new world's start
// small and, in a flight's first crowded steps, grow past the block heap's largest block (tens of
// kilobytes). A world starts with room for a busy step instead: about twice the most a played
// level's steps have needed (128 contacts).
class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver() {
    constexpr int kBodies = 256, kContacts = 256, kJointRows = 64;
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
    m_orderNonContactConstraintPool.reserve(kJointRows);
    m_tmpConstraintSizesPool.reserve(kJointRows);
  }
};

}  // namespace

// ---------------------------------------------------------------- world

void ShapeStore::sceneLoaded() {
  // Versions only grow, so an entry made at another version than its mesh's is never found.
  auto gone = [](const MeshShapeKey& key) {
    const uint64_t mesh = std::get<0>(key);
    const auto* m = dynamic_cast<const Mesh*>(
        ObjectRegistry::find(ObjectId{uint32_t(mesh >> 32), uint32_t(mesh)}));
    return !m || m->version() != std::get<1>(key);
  };
  std::erase_if(hulls_, [&](const auto& entry) { return gone(entry.first); });
  std::erase_if(trees_, [&](const auto& entry) { return gone(entry.first); });
}

StaticTree* ColliderShape::treeToChange() {
  if (!tree) return nullptr;
  if (trees)
    if (auto it = trees->find(tree->key); it != trees->end() && it->second == tree) {
      if (tree.use_count() > 2) return nullptr;
      trees->erase(it);
    }
  return tree.use_count() == 1 ? tree.get() : nullptr;
}

PhysicsBridge::PhysicsBridge(PhysicsWorld& world, Scene& scene)
    : owner_(world), scene_(scene), shapes_(scene.engine().service<ShapeStore>()) {
  // The scene is loading: Bullet's blocks are taken now, not in the frames of play.
  warmBulletHeap();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<Solver>();
  filter_ = std::make_unique<PairFilter>();
  emptyShape_ = std::make_unique<btEmptyShape>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                           config_.get());
  world_->setGravity(toBt(gravity_));
  // Static objects get their boxes updated when they move; moving ones every step while awake.
  world_->setForceUpdateAllAabbs(false);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setInternalTickCallback(&PhysicsBridge::preTickThunk, this, true);
  contacts_ = std::make_unique<ContactTracker>(*this);
  // Lists that change in play start with room for a course's worth, so they seldom grow then.
  bodies_.reserve(kListRoom);
  fixed_.reserve(4 * kListRoom);
  registered_.reserve(8 * kListRoom);
  for (auto* list : {&dirtyColliders_, &colliderBatch_}) list->reserve(kListRoom);
  for (auto* list : {&dirtyBodies_, &bodyBatch_}) list->reserve(kListRoom);
  massParts_.reserve(kListRoom);
  // Process-wide; reads only what the colliders carry, so every world can share it.
  gContactAddedCallback = &combineMaterials;
}

PhysicsBridge::~PhysicsBridge() {
  // Components leave in onDisable/onDestroy, which the scene runs before its systems go; this
  // only guards against objects left behind.
  for (HingeJoint* j : joints_)
    if (JointState* s = state(*j)) dropJoint(*s);
  for (int i = world_->getNumConstraints() - 1; i >= 0; --i)
    world_->removeConstraint(world_->getConstraint(i));
  while (world_->getNumCollisionObjects() > 0)
    world_->removeCollisionObject(world_->getCollisionObjectArray()[0]);
}

void PhysicsBridge::setGravity(vec3 g) {
  gravity_ = g;
  world_->setGravity(toBt(g));
  // Bullet updates only awake bodies; sleeping ones must fall the new way when they wake.
  for (Rigidbody* body : bodies_) {
    btRigidBody& rb = *state(*body)->rb;
    if (!rb.isStaticOrKinematicObject() && body->useGravity) rb.setGravity(toBt(g));
  }
}

Collider* PhysicsBridge::colliderBySerial(uint32_t serial) const {
  auto it = std::lower_bound(registered_.begin(), registered_.end(), serial,
                             [](const auto& e, uint32_t s) { return e.first < s; });
  return it != registered_.end() && it->first == serial ? it->second : nullptr;
}

Rigidbody* PhysicsBridge::nearestBody(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    if (Rigidbody* rb = p->gameObject().getComponent<Rigidbody>())
      if (live(*rb)) return rb;
  return nullptr;
}

btTransform PhysicsBridge::objectPose(const BodyState& s) {
  return s.rb->getWorldTransform() * shift(-s.com);
}

vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

int groupOf(const GameObject& go) { return static_cast<int>(1u << (go.layer & 31)); }

}  // namespace tr
