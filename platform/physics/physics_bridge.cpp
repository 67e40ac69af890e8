#include "platform/physics/physics_bridge.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace tr {

namespace {

constexpr float kMinMass = 1e-4f;        // kg; a body never has zero mass while dynamic
constexpr float kSlidingSpeed = 0.05f;   // m/s of tangential motion above which friction is dynamic

btTransform shift(vec3 v) { return btTransform(btQuaternion::getIdentity(), toBt(v)); }

vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

int groupOf(const GameObject& go) { return static_cast<int>(1u << (go.layer & 31)); }

bool inMask(int mask, const Collider& c) {
  return (static_cast<unsigned>(mask) >> (c.gameObject().layer & 31)) & 1u;
}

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

}  // namespace

// ---------------------------------------------------------------- line casts

namespace {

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
    if (w->kind != ProxyKind::Body) return w->collider && inMask(mask, *w->collider);
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    const ProxyOwner* w = ownerOf(o);
    if (!w) return m_closestHitFraction;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = w->kind == ProxyKind::Body ? childCollider(o, part) : w->collider;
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
  LineCastCallback cb(Layers::kDefaultRaycast, false, own);
  world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  fraction = cb.m_closestHitFraction;
  normal = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
  object = cb.m_collisionObject;
  exactBoxNormal(object, cb.child, from.lerp(to, fraction), normal);
  return true;
}

// ---------------------------------------------------------------- world

PhysicsBridge::PhysicsBridge(PhysicsWorld& world, Scene& scene) : owner_(world), scene_(scene) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  filter_ = std::make_unique<PairFilter>();
  emptyShape_ = std::make_unique<btEmptyShape>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(toBt(gravity_));
  // Static objects get their boxes updated when they move; only active objects every step.
  world_->setForceUpdateAllAabbs(false);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setInternalTickCallback(&PhysicsBridge::preTickThunk, this, true);
  contacts_ = std::make_unique<ContactTracker>(*this);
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
  auto it = registered_.find(serial);
  return it == registered_.end() ? nullptr : it->second;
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

// ---------------------------------------------------------------- bodies

void PhysicsBridge::configureMotion(BodyState& s, const Rigidbody& body) {
  btRigidBody& rb = *s.rb;
  if (body.isKinematic) {
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));  // infinite mass inside the solver
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);  // a sleeping kinematic body pushes nothing
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(std::max(body.mass, kMinMass), s.inertia);
    rb.updateInertiaTensor();
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (body.useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(toBt(gravity_));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsBridge::enableBody(Rigidbody& body) {
  BodyState*& sp = *body.state_;
  if (!sp) {
    sp = new BodyState;
    sp->world = &owner_;
  }
  BodyState& s = *sp;
  if (s.inWorld) return;
  if (!s.rb) {
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(body.mass, kMinMass), nullptr,
                                                emptyShape_.get(), s.inertia);
    ci.m_linearDamping = 0;  // drag is applied by the bridge, in the engine's units
    ci.m_angularDamping = 0;
    ci.m_linearSleepingThreshold = kSleepLinear;
    ci.m_angularSleepingThreshold = kSleepAngular;
    s.rb = std::make_unique<btRigidBody>(ci);
    s.compound = std::make_unique<btCompoundShape>();
    s.owner.kind = ProxyKind::Body;
    s.owner.body = &body;
    s.owner.rb = s.rb.get();
    s.rb->setUserPointer(&s.owner);
    s.rb->setCollisionFlags(s.rb->getCollisionFlags() |
                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  Transform& t = body.transform();
  s.rb->setCenterOfMassTransform(toBt(t.position(), t.rotation()) * shift(s.com));
  s.rb->setLinearVelocity(btVector3(0, 0, 0));
  s.rb->setAngularVelocity(btVector3(0, 0, 0));
  s.rb->clearForces();
  configureMotion(s, body);
  world_->addRigidBody(s.rb.get(), groupOf(body.gameObject()), -1);
  s.inWorld = true;
  s.serial = ++nextSerial_;
  bodies_.push_back(&body);
  t.localToWorld();
  s.seenVersion = t.version();
  markMassDirty(body);
  // Colliders below that were static, or parts of a body further up, become this body's.
  claimSubtree(body.gameObject());
  jointsDirty_ = true;
}

void PhysicsBridge::claimSubtree(GameObject& go) {
  for (Collider* c : go.getComponents<Collider>()) markDirty(*c, false);
  for (Transform* child : go.transform().children()) claimSubtree(child->gameObject());
}

void PhysicsBridge::disableBody(Rigidbody& body) {
  BodyState* s = live(body);
  if (!s) return;
  dropJointsOf(body);
  world_->removeRigidBody(s->rb.get());
  s->inWorld = false;
  std::erase(bodies_, &body);
  for (Collider* c : s->parts) {
    ColliderState& cs = *state(*c);
    cs.placement = Placement::None;
    cs.body = nullptr;
    markDirty(*c, false);
  }
  for (Collider* c : s->triggers) {
    ColliderState& cs = *state(*c);
    world_->removeCollisionObject(cs.object.get());
    cs.object.reset();
    cs.placement = Placement::None;
    cs.body = nullptr;
    markDirty(*c, false);
  }
  s->parts.clear();
  s->triggers.clear();
  s->rb->setCollisionShape(emptyShape_.get());
  s->compound = std::make_unique<btCompoundShape>();  // the child shapes stay with their colliders
  s->massDirty = false;
  jointsDirty_ = true;
}

void PhysicsBridge::destroyBody(Rigidbody& body) {
  disableBody(body);
  delete *body.state_;
  *body.state_ = nullptr;
}

void PhysicsBridge::markMassDirty(Rigidbody& body) {
  BodyState* s = state(body);
  if (!s || s->massDirty) return;
  s->massDirty = true;
  dirtyBodies_.emplace_back(body);
}

void PhysicsBridge::setKinematic(Rigidbody& body, bool on) {
  body.isKinematic = on;
  BodyState* s = live(body);
  if (!s) return;
  flush();
  btRigidBody& rb = *s->rb;
  if (rb.isKinematicObject() == on) return;
  // Start from where the transform is now: a kinematic body may have been carried since the
  // last step, and a dynamic one switched to kinematic stops where it is.
  Transform& t = body.transform();
  world_->removeRigidBody(&rb);  // group, mask and gravity are settled when a body is added
  rb.setCenterOfMassTransform(toBt(t.position(), t.rotation()) * shift(s->com));
  configureMotion(*s, body);
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  world_->addRigidBody(&rb, groupOf(body.gameObject()), -1);
  t.localToWorld();
  s->seenVersion = t.version();
}

void PhysicsBridge::rebuildBody(Rigidbody& body) {
  BodyState& s = *state(body);
  s.massDirty = false;
  if (!s.inWorld) return;
  const btTransform pose = objectPose(s);
  std::sort(s.parts.begin(), s.parts.end(),
            [](Collider* a, Collider* b) { return state(*a)->serial < state(*b)->serial; });

  // Centre of mass: as set, or the volume-weighted centre of the solid colliders.
  float total = 0;
  vec3 com(0);
  for (Collider* c : s.parts) {
    const ColliderState& cs = *state(*c);
    const float v = std::max(cs.shape.volume, 1e-9f);
    com += v * (cs.relPos + cs.relRot * cs.shape.centroid);
    total += v;
  }
  if (total > 0) com /= total;
  if (s.comSet) com = s.comLocal * absScale(body.transform());

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.parts.size()));
  for (Collider* c : s.parts) {
    const ColliderState& cs = *state(*c);
    compound->addChildShape(shift(-com) * toBt(cs.relPos, cs.relRot) * shift(cs.shape.offset),
                            cs.shape.shape.get());
  }

  // Inertia about the centre of mass in body axes, from each part's share of the mass (Bullet's
  // compound inertia would be the box of the whole compound's bounds).
  const float mass = std::max(body.mass, kMinMass);
  btVector3 inertia(0, 0, 0);
  if (s.parts.empty() || total <= 0) {
    inertia = btVector3(mass, mass, mass) / 6.f;  // a unit cube
  } else {
    for (Collider* c : s.parts) {
      const ColliderState& cs = *state(*c);
      const float mi = mass * std::max(cs.shape.volume, 1e-9f) / total;
      btVector3 local(0, 0, 0);
      cs.shape.shape->calculateLocalInertia(mi, local);
      const btMatrix3x3 r(toBt(cs.relRot));
      const vec3 d = cs.relPos + cs.relRot * cs.shape.centroid - com;
      const float dd = glm::dot(d, d);
      for (int k = 0; k < 3; ++k) {
        btScalar ik = 0;
        for (int j = 0; j < 3; ++j) ik += r[k][j] * r[k][j] * local[j];
        inertia[k] += ik + mi * (dd - d[k] * d[k]);
      }
    }
  }
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-6f));
  s.inertia = inertia;

  std::unique_ptr<btCompoundShape> old = std::move(s.compound);
  s.compound = std::move(compound);
  btRigidBody& rb = *s.rb;
  rb.setCollisionShape(s.parts.empty() ? static_cast<btCollisionShape*>(emptyShape_.get())
                                       : s.compound.get());
  s.com = com;
  rb.setCenterOfMassTransform(pose * shift(com));
  if (!rb.isKinematicObject()) {
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
  }
  // Fast bodies sweep a sphere inside their smallest extent so they do not pass through walls.
  if (!s.parts.empty()) {
    btVector3 lo, hi;
    s.compound->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const float smallest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    rb.setCcdMotionThreshold(smallest);
    rb.setCcdSweptSphereRadius(0.5f * smallest);
  }
  world_->updateSingleAabb(&rb);
  // Contacts and their algorithms were made for the old shape.
  world_->getPairCache()->cleanProxyFromPairs(rb.getBroadphaseHandle(), dispatcher_.get());
  old.reset();
  ++s.frameSerial;
  jointsDirty_ = true;
}

// ---------------------------------------------------------------- colliders

void PhysicsBridge::enableCollider(Collider& c) {
  ColliderState*& sp = *c.state_;
  if (!sp) {
    sp = new ColliderState;
    sp->world = &owner_;
  }
  if (sp->serial) return;
  sp->serial = ++nextSerial_;
  registered_[sp->serial] = &c;
  markDirty(c, true);
}

void PhysicsBridge::disableCollider(Collider& c) {
  ColliderState* s = state(c);
  if (!s || !s->serial) return;
  detach(c);
  registered_.erase(s->serial);
  s->serial = 0;
  s->dirty = false;
}

void PhysicsBridge::destroyCollider(Collider& c) {
  disableCollider(c);
  delete *c.state_;
  *c.state_ = nullptr;
}

void PhysicsBridge::markDirty(Collider& c, bool rebuildShape) {
  ColliderState* s = state(c);
  if (!s) return;
  if (rebuildShape) s->shapeDirty = true;
  if (!s->serial || s->dirty) return;
  s->dirty = true;
  dirtyColliders_.emplace_back(c);
}

void PhysicsBridge::detach(Collider& c) {
  ColliderState& s = *state(c);
  if (s.placement == Placement::Compound) {
    BodyState& bs = *state(*s.body);
    std::erase(bs.parts, &c);
    if (bs.compound) bs.compound->removeChildShape(s.shape.shape.get());
    markMassDirty(*s.body);
  } else if (s.placement == Placement::Standalone) {
    world_->removeCollisionObject(s.object.get());
    s.object.reset();
    if (s.body) std::erase(state(*s.body)->triggers, &c);
    else std::erase(fixed_, &c);
  }
  s.placement = Placement::None;
  s.body = nullptr;
}

void PhysicsBridge::relativePose(const Collider& c, const Rigidbody& body, vec3& pos,
                                 quat& rot) const {
  // From the local values along the chain, so a body that moves does not make its parts look
  // moved by rounding.
  const Transform* top = &body.transform();
  mat4 chain(1);
  quat r(1, 0, 0, 0);
  for (const Transform* p = &c.transform(); p && p != top; p = p->parent()) {
    mat4 local = glm::translate(mat4(1), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
                 glm::scale(mat4(1), p->localScale());
    chain = local * chain;
    r = p->localRotation() * r;
  }
  const mat4 rel = glm::scale(mat4(1), top->lossyScale()) * chain;
  pos = vec3(rel[3]);
  rot = r;
}

bool PhysicsBridge::relativeChanged(Collider& c, const Rigidbody& body) {
  ColliderState& s = *state(c);
  vec3 pos;
  quat rot;
  relativePose(c, body, pos, rot);
  if (pos == s.relPos && rot == s.relRot) return false;
  s.relPos = pos;
  s.relRot = rot;
  return true;
}

btTransform PhysicsBridge::standaloneWorld(const ColliderState& s, const Collider&) const {
  return toBt(s.worldPos, s.worldRot) * shift(s.shape.offset);
}

void PhysicsBridge::resolve(Collider& c) {
  ColliderState& s = *state(c);
  s.dirty = false;
  if (!s.serial) return;
  Rigidbody* body = nearestBody(c.transform());
  const bool moving = body != nullptr;
  const vec3 scale = absScale(c.transform());
  const bool needShape = s.shapeDirty || s.builtMoving != moving || s.builtScale != scale;
  const ProxyKind want = c.trigger ? (body ? ProxyKind::BodyTrigger : ProxyKind::FixedTrigger)
                                   : (body ? ProxyKind::Body : ProxyKind::FixedSolid);
  const ProxyKind have = s.placement == Placement::Compound ? ProxyKind::Body : s.owner.kind;
  if (!needShape && s.placement != Placement::None && s.body == body && have == want) return;

  detach(c);
  if (needShape) {
    s.shape.reset();
    c.buildShape(s.shape, scale, moving);
    if (s.shape.shape) {
      s.shape.shape->setUserIndex(kColliderShapeTag);
      s.shape.shape->setUserPointer(&c);
    }
    s.builtMoving = moving;
    s.builtScale = scale;
    s.shapeDirty = false;
  }
  if (!s.shape.shape) return;  // nothing to collide with (an empty mesh)
  if (want == ProxyKind::Body) {
    relativePose(c, *body, s.relPos, s.relRot);
    s.placement = Placement::Compound;
    s.body = body;
    state(*body)->parts.push_back(&c);
    markMassDirty(*body);
  } else {
    s.owner = ProxyOwner{};
    s.owner.kind = want;
    placeStandalone(c, s, body);
  }
  c.transform().localToWorld();
  s.seenVersion = c.transform().version();
}

void PhysicsBridge::placeStandalone(Collider& c, ColliderState& s, Rigidbody* body) {
  s.owner.collider = &c;
  s.owner.body = body;
  s.owner.rb = body ? state(*body)->rb.get() : nullptr;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(s.shape.shape.get());
  obj->setUserPointer(&s.owner);
  int flags = 0;
  switch (s.owner.kind) {
    case ProxyKind::FixedSolid: flags = btCollisionObject::CF_STATIC_OBJECT; break;
    case ProxyKind::FixedTrigger:
      flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      break;
    default:
      flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      break;
  }
  obj->setCollisionFlags(flags);
  Transform& t = c.transform();
  if (body) {
    relativePose(c, *body, s.relPos, s.relRot);
    obj->setWorldTransform(objectPose(*state(*body)) * toBt(s.relPos, s.relRot) *
                           shift(s.shape.offset));
    state(*body)->triggers.push_back(&c);
  } else {
    s.worldPos = t.position();
    s.worldRot = t.rotation();
    obj->setWorldTransform(standaloneWorld(s, c));
    fixed_.push_back(&c);
  }
  world_->addCollisionObject(obj.get(), groupOf(c.gameObject()), -1);
  if (s.owner.kind == ProxyKind::FixedSolid) {
    obj->setActivationState(ISLAND_SLEEPING);  // nothing to do against sleeping bodies
  } else {
    // Triggers stay awake so a body that falls asleep inside one is still inside.
    obj->forceActivationState(DISABLE_DEACTIVATION);
  }
  s.object = std::move(obj);
  s.placement = Placement::Standalone;
  s.body = body;
}

// ---------------------------------------------------------------- wheels and joints

void PhysicsBridge::enableWheel(WheelCollider& w) {
  if (w.run_->registered) return;
  w.run_->registered = true;
  wheels_.push_back(&w);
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
  if (s.constraint) world_->removeConstraint(s.constraint.get());
  s.constraint.reset();
  s.a = s.b = nullptr;
}

void PhysicsBridge::dropJointsOf(const Rigidbody& body) {
  for (HingeJoint* j : joints_) {
    JointState& s = *state(*j);
    if (s.constraint && (s.a == &body || s.b == &body)) dropJoint(s);
  }
}

// ---------------------------------------------------------------- stepping

void PhysicsBridge::flush() {
  // Placing a collider can dirty its body; rebuilding a body dirties nothing new.
  while (!dirtyColliders_.empty()) {
    std::vector<Ref<Collider>> batch;
    batch.swap(dirtyColliders_);
    for (auto& ref : batch)
      if (Collider* c = ref.get())
        if (ColliderState* s = state(*c); s && s->dirty) resolve(*c);
  }
  if (!dirtyBodies_.empty()) {
    std::vector<Ref<Rigidbody>> batch;
    batch.swap(dirtyBodies_);
    for (auto& ref : batch)
      if (Rigidbody* b = ref.get())
        if (BodyState* s = state(*b); s && s->massDirty) rebuildBody(*b);
  }
  if (jointsDirty_) {
    jointsDirty_ = false;
    for (HingeJoint* j : joints_) settleJoint(*j);
  }
}

void PhysicsBridge::followTransforms() {
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    Transform& t = body->transform();
    if (t.version() != s.seenVersion) {
      // Moved by something other than physics: a kinematic body follows (its velocity is derived
      // from the move), a dynamic one is put there.
      const btTransform pose = toBt(t.position(), t.rotation()) * shift(s.com);
      btRigidBody& rb = *s.rb;
      if (rb.isKinematicObject()) {
        rb.setWorldTransform(pose);
      } else {
        rb.setCenterOfMassTransform(pose);
        rb.activate(true);
      }
      world_->updateSingleAabb(&rb);
      const vec3 scale = absScale(t);
      for (Collider* c : s.parts)
        if (&c->gameObject() == &body->gameObject() && state(*c)->builtScale != scale)
          markDirty(*c, false);
      for (Collider* c : s.triggers)
        if (&c->gameObject() == &body->gameObject() && state(*c)->builtScale != scale)
          markDirty(*c, false);
      t.localToWorld();
      s.seenVersion = t.version();
    }
    // Colliders on child objects: moved within the body, or taken out of its hierarchy (the
    // core has no re-parent callback, so this is where it shows).
    auto checkChild = [&](Collider* c, bool part) {
      if (&c->gameObject() == &body->gameObject()) return;
      ColliderState& cs = *state(*c);
      if (nearestBody(c->transform()) != body || absScale(c->transform()) != cs.builtScale) {
        markDirty(*c, false);
      } else if (relativeChanged(*c, *body) && part) {
        markMassDirty(*body);
      }
    };
    for (Collider* c : s.parts) checkChild(c, true);
    for (Collider* c : s.triggers) checkChild(c, false);
  }
  for (Collider* c : fixed_) {
    ColliderState& s = *state(*c);
    Transform& t = c->transform();
    if (t.version() == s.seenVersion) continue;
    if (nearestBody(t)) {
      markDirty(*c, false);  // moved under a body: it becomes one of its parts
    } else {
      const vec3 p = t.position();
      const quat r = t.rotation();
      if (p != s.worldPos || r != s.worldRot) {
        s.worldPos = p;
        s.worldRot = r;
        s.object->setWorldTransform(standaloneWorld(s, *c));
        world_->updateSingleAabb(s.object.get());
      }
      if (absScale(t) != s.builtScale) markDirty(*c, false);
    }
    t.localToWorld();
    s.seenVersion = t.version();
  }
}

void PhysicsBridge::poseBodyTriggers() {
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    if (s.triggers.empty()) continue;
    const btTransform pose = objectPose(s);
    for (Collider* c : s.triggers) {
      ColliderState& cs = *state(*c);
      cs.object->setWorldTransform(pose * toBt(cs.relPos, cs.relRot) * shift(cs.shape.offset));
    }
  }
}

void PhysicsBridge::preTickThunk(btDynamicsWorld* world, btScalar dt) {
  static_cast<PhysicsBridge*>(world->getWorldUserInfo())->preTick(dt);
}

void PhysicsBridge::preTick(float dt) {
  // Runs inside the step, after kinematic velocities are derived and before the solver adds
  // gravity: the contact reports' velocities are the ones before the solver acts.
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    btRigidBody& rb = *s.rb;
    if (rb.isKinematicObject()) {
      s.preVelocity = toGlm(rb.getLinearVelocity());
      continue;
    }
    if (!rb.isActive()) {
      s.preVelocity = vec3(0);
      continue;
    }
    s.preVelocity = toGlm(rb.getLinearVelocity());
    // Drag as a rate: v' = (v + g dt) / (1 + c dt), with gravity still to come from the solver.
    if (body->drag > 0) {
      const btVector3 gdt = rb.getGravity() * dt;
      const float k = 1.f / (1.f + body->drag * dt);
      rb.setLinearVelocity(k * (rb.getLinearVelocity() + gdt) - gdt);
    }
    if (body->airResistance > 0 && rb.getInvMass() > 0) {
      // Quadratic air drag, taken implicitly so a light body can never be turned back.
      const btVector3 v = rb.getLinearVelocity();
      rb.setLinearVelocity(v / (1.f + body->airResistance * v.length() * rb.getInvMass() * dt));
    }
    if (body->angularDrag > 0)
      rb.setAngularVelocity(rb.getAngularVelocity() / (1.f + body->angularDrag * dt));
    // A spin impulse on a light body would otherwise turn into a sideways shot at its first bounce.
    const btScalar spin = rb.getAngularVelocity().length();
    if (body->maxAngularVelocity >= 0 && spin > body->maxAngularVelocity)
      rb.setAngularVelocity(rb.getAngularVelocity() * (body->maxAngularVelocity / spin));
  }
  if (!wheels_.empty()) {
    ensureAabbs();
    simulateWheels(dt);
  }
}

void PhysicsBridge::ensureAabbs() {
  // After a step the broadphase still holds the boxes from before integration.
  if (!aabbsStale_) return;
  world_->updateAabbs();
  aabbsStale_ = false;
}

void PhysicsBridge::writeBack() {
  for (Rigidbody* body : bodies_) {
    BodyState& s = *state(*body);
    const btRigidBody& rb = *s.rb;
    if (rb.isStaticOrKinematicObject() || !rb.isActive()) continue;
    const btTransform pose = objectPose(s);
    Transform& t = body->transform();
    t.setPositionAndRotation(toGlm(pose.getOrigin()), toGlm(pose.getRotation()));
    t.localToWorld();
    s.seenVersion = t.version();
  }
}

void PhysicsBridge::step(float dt) {
  if (!(dt > 0)) return;
  flush();
  followTransforms();
  flush();
  poseBodyTriggers();
  // One internal step per call: forces and the tick callbacks act exactly once.
  world_->stepSimulation(dt, 0);
  ++steps_;
  aabbsStale_ = true;
  writeBack();
  contacts_->afterStep(*dispatcher_);
}

}  // namespace tr
