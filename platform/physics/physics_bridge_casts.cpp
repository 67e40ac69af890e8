#include "platform/physics/physics_bridge.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"

namespace tr {

namespace {

bool inMask(int mask, const Collider& c) {
  return (static_cast<unsigned>(mask) >> (c.gameObject().layer & 31)) & 1u;
}

Collider* childCollider(const btCollisionObject* o, int index) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (!shape || !shape->isCompound()) return nullptr;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
  return colliderOfShape(compound->getChildShape(index));
}

}  // namespace

// The closest hit on colliders of the given layers; layers are checked per collider, also inside
// a body's compound. Triggers are skipped unless asked for; `skip` leaves one body out.
struct LineCastCallback final : btCollisionWorld::RayResultCallback {
  int mask;
  bool triggers;
  const btRigidBody* skip;
  btVector3 normal{0, 0, 0};
  Collider* collider = nullptr;

  LineCastCallback(int layerMask, bool hitTriggers, const btRigidBody* skipBody)
      : mask(layerMask), triggers(hitTriggers), skip(skipBody) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = -1;
    // Exact against convex shapes; the default sub-simplex cast is off by millimetres.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ProxyOwner* w = ownerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!w) return false;
    if (!triggers && w->isTrigger()) return false;
    if (skip && w->rb == skip) return false;
    if (w->kind != ProxyKind::Body) return w->collider && inMask(mask, *w->collider);
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    const ProxyOwner* w = ownerOf(o);
    if (!w) return m_closestHitFraction;
    Collider* c = w->kind == ProxyKind::Body
                      ? childCollider(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1)
                      : w->collider;
    if (!c || !inMask(mask, *c)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = o;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    collider = c;
    return r.m_hitFraction;
  }
};

bool PhysicsBridge::lineCast(vec3 from, vec3 to, int layerMask, bool hitTriggers, RaycastHit& hit) {
  flush();
  ensureAabbs();
  const float length = glm::length(to - from);
  if (!(length > 1e-6f)) return false;
  LineCastCallback cb(layerMask, hitTriggers, nullptr);
  world_->rayTest(toBt(from), toBt(to), cb);
  if (!cb.hasHit() || !cb.collider) return false;
  const float f = cb.m_closestHitFraction;
  hit.point = from + (to - from) * f;
  hit.normal = toGlm(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  hit.distance = f * length;
  hit.collider = cb.collider;
  const ProxyOwner* w = ownerOf(cb.m_collisionObject);
  hit.rigidbody = w ? w->body : nullptr;
  return true;
}

bool wheelRay(btDiscreteDynamicsWorld& world, const btRigidBody* own, const btVector3& from,
              const btVector3& to, float& fraction, btVector3& normal,
              const btCollisionObject*& object) {
  LineCastCallback cb(Layers::kDefaultRaycast, false, own);
  world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  fraction = cb.m_closestHitFraction;
  normal = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
  object = cb.m_collisionObject;
  return true;
}

}  // namespace tr
