/*
 * Casts rays through the Bullet world and turns the nearest hit into a collider, a normal and a
 * distance or fraction. Both entry points share LineCastCallback: needsCollision drops whole
 * objects by their owner, then addSingleResult checks the layer of the collider actually hit,
 * because one body's compound can mix layers. If the shape hit is a box, its exact face normal
 * then replaces the one from the cast. lineCast applies pending changes and refreshes stale
 * broadphase boxes first; wheelRay does neither and relies on its caller for that.
 */
#include "platform/physics/physics_bridge.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"

namespace tr {

namespace {

bool inMask(int mask, const Collider& c) {
  // Masking the layer to 0..31 keeps the shift defined, and the unsigned cast makes bit 31 an
  // ordinary bit: with mask 5, layers 0 and 2 pass and layer 1 does not.
  return (static_cast<unsigned>(mask) >> (c.gameObject().layer & 31)) & 1u;
}

Collider* childCollider(const btCollisionObject* o, int index) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (!shape || !shape->isCompound()) return nullptr;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
  return colliderOfShape(compound->getChildShape(index));
}

// Convex ray casts give a box face's normal only to about a milliradian, and a wheel pushing
// along a tilted normal creeps across flat ground: a box's face normal is known exactly.
void exactBoxNormal(const btCollisionObject* o, int child, const btVector3& point,
                    btVector3& normal) {
  const btCollisionShape* shape = o->getCollisionShape();
  btTransform xf = o->getWorldTransform();
  if (shape && shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    // Without a valid child the cast's own normal stays.
    if (child < 0 || child >= compound->getNumChildShapes()) return;
    xf = xf * compound->getChildTransform(child);
    shape = compound->getChildShape(child);
  }
  if (!shape || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
  const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  const btVector3 local = xf.invXform(point);
  int axis = 0;
  float nearest = -1;
  for (int i = 0; i < 3; ++i) {
    // Measured in half extents, so the face is found whatever the box's proportions: half (2, 0.5,
    // 1) and local (1.5, 0.5, 0.2) give 0.75, 1 and 0.2, which picks y although x is larger. A
    // flat axis counts as 0 instead of dividing by zero.
    const float d = half[i] > 0 ? std::abs(local[i]) / half[i] : 0;
    if (d > nearest) {
      nearest = d;
      axis = i;
    }
  }
  btVector3 n(0, 0, 0);
  n[axis] = local[axis] < 0 ? -1 : 1;
  normal = xf.getBasis() * n;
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
  int child = -1;  // the hit part of a compound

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
    // A body passes whatever its own layer, since its parts are checked one by one in
    // addSingleResult.
    if (w->kind != ProxyKind::Body) return w->collider && inMask(mask, *w->collider);
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    const ProxyOwner* w = ownerOf(o);
    if (!w) return m_closestHitFraction;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = w->kind == ProxyKind::Body ? childCollider(o, part) : w->collider;
    // Handing back the unchanged fraction ignores this hit, so the ray can still find what lies
    // behind it.
    if (!c || !inMask(mask, *c)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = o;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    collider = c;
    child = part;
    return r.m_hitFraction;
  }
};

bool PhysicsBridge::lineCast(vec3 from, vec3 to, int layerMask, bool hitTriggers, RaycastHit& hit) {
  flush();
  ensureAabbs();
  const float length = glm::length(to - from);
  // Written as a negation so a NaN length is rejected too; hit is left as it was.
  if (!(length > 1e-6f)) return false;
  LineCastCallback cb(layerMask, hitTriggers, nullptr);
  world_->rayTest(toBt(from), toBt(to), cb);
  if (!cb.hasHit() || !cb.collider) return false;
  const float f = cb.m_closestHitFraction;
  hit.point = from + (to - from) * f;
  btVector3 normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
  exactBoxNormal(cb.m_collisionObject, cb.child, toBt(hit.point), normal);
  hit.normal = toGlm(normal);
  hit.distance = f * length;
  hit.collider = cb.collider;
  const ProxyOwner* w = ownerOf(cb.m_collisionObject);
  hit.rigidbody = w ? w->body : nullptr;
  return true;
}

bool wheelRay(btDiscreteDynamicsWorld& world, const btRigidBody* own, const btVector3& from,
              const btVector3& to, float& fraction, btVector3& normal,
              const btCollisionObject*& object) {
  // Passing own as the body to skip keeps the ray from ending on the body the wheel belongs to.
  LineCastCallback cb(Layers::kDefaultRaycast, false, own);
  world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  fraction = cb.m_closestHitFraction;
  // A zero normal cannot be normalized, so up stands in for it.
  normal = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
  object = cb.m_collisionObject;
  exactBoxNormal(object, cb.child, from.lerp(to, fraction), normal);
  return true;
}

}  // namespace tr
