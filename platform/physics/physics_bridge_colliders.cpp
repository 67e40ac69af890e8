/*
 * Places colliders in the Bullet world: a solid one under a rigidbody becomes a part of that
 * body's compound, while triggers and colliders without a body get a collision object of their
 * own. Enabling or changing a collider just queues it through markDirty; flush later calls
 * resolve, which picks the placement, rebuilds the shape where needed and attaches it, with detach
 * undoing the old placement. Changes to a compound mark its body, which flush rebuilds after the
 * colliders. prepareShapes does allocation and shape work ahead for an object tree.
 */
#include "platform/physics/physics_bridge.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {

namespace {
constexpr size_t kSpareParts = 4;  // colliders a body made in play is ready to hold
}  // namespace

void PhysicsBridge::enableCollider(Collider& c) {
  ColliderState*& sp = *c.state_;
  if (!sp) {
    sp = new ColliderState;
    sp->world = &owner_;
  }
  if (sp->serial) return;
  // Serials grow, with 0 meaning not registered, so appending keeps registered_ sorted for the
  // binary search in disableCollider. A collider enabled again goes to the end under a new serial.
  sp->serial = ++nextSerial_;
  registered_.emplace_back(sp->serial, &c);
  markDirty(c, true);
}

void PhysicsBridge::disableCollider(Collider& c) {
  ColliderState* s = state(c);
  if (!s || !s->serial) return;
  detach(c);
  auto it = std::lower_bound(registered_.begin(), registered_.end(), s->serial,
                             [](const auto& e, uint32_t serial) { return e.first < serial; });
  if (it != registered_.end() && it->first == s->serial) registered_.erase(it);
  s->serial = 0;
  // An entry may still wait in dirtyColliders_; flush skips it because of this flag. After a
  // disable and enable before the flush there are two entries, and resolving the first clears the
  // flag for the second.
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
  // Recorded before the early return, so a rebuild asked for while the collider is off or already
  // queued is not lost.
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
    if (bs.compound) bs.compound->removeChildShape(s.shape.collisionShape());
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
  // The body's scale goes on outside the chain, its position and rotation stay out: under a body
  // scaled by 2, a child at local (1, 0, 0) gets pos (2, 0, 0) wherever the body is. A collider on
  // the body's own object skips the loop and gets zero and the identity rotation.
  const mat4 rel = glm::scale(mat4(1), top->lossyScale()) * chain;
  pos = vec3(rel[3]);
  rot = r;
}

// Stores the new pose as it reports it, so a second call returns false and the caller must act on
// the first.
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
  // owner.kind is not updated when a part joins a compound, so the placement decides there. For an
  // unplaced collider the kind may be stale, but the next test rejects that case by its placement.
  const ProxyKind have = s.placement == Placement::Compound ? ProxyKind::Body : s.owner.kind;
  if (!needShape && s.placement != Placement::None && s.body == body && have == want) return;
  // A static shape whose points moved (a dent) is refit where it stands, in the world as it was.
  if (s.shapeDirty && !moving && s.builtScale == scale && !s.builtMoving &&
      s.placement == Placement::Standalone && s.body == nullptr && have == want &&
      s.shape.collisionShape() && c.refitShape(s.shape, scale)) {
    s.shapeDirty = false;
    world_->updateSingleAabb(s.object.get());
    // Contact points cached against the old triangles go; the next step finds them anew.
    world_->getPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(), dispatcher_.get());
    return;
  }

  // Comes before the shape is reset: the compound or the collision object still points at the old
  // one.
  detach(c);
  if (needShape) {
    s.shape.reset();
    s.shape.hulls = &shapes_.hulls();
    s.shape.trees = &shapes_.trees();
    c.buildShape(s.shape, scale, moving);
    // A shape of its own names its collider; a shared tree cannot, and contacts and rays on a
    // static object take the collider from the object instead.
    if (s.shape.shape) {
      s.shape.shape->setUserIndex(kColliderShapeTag);
      s.shape.shape->setUserPointer(&c);
    }
    s.builtMoving = moving;
    s.builtScale = scale;
    s.shapeDirty = false;
  }
  // Placement stays None and the collider is in none of the lists followTransforms walks, so it is
  // looked at again after another markDirty.
  if (!s.shape.collisionShape()) return;  // nothing to collide with (an empty mesh)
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
  obj->setCollisionShape(s.shape.collisionShape());
  // Bullet keeps the address of s.owner, so the state must stay put while the object is in the
  // world; destroyCollider therefore detaches before it deletes.
  obj->setUserPointer(&s.owner);
  int flags = 0;
  switch (s.owner.kind) {
    case ProxyKind::FixedSolid: flags = btCollisionObject::CF_STATIC_OBJECT; break;
    case ProxyKind::FixedTrigger:
      flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      break;
    // BodyTrigger ends up here, since resolve sends Body to the compound. It is kinematic rather
    // than static because poseBodyTriggers moves it with its body.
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

void PhysicsBridge::prepareShapes(GameObject& root) {
  std::vector<Transform*> open{&root.transform()};
  size_t bodiesWanted = 0;
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    open.insert(open.end(), t->children().begin(), t->children().end());
    bool onBody = false;
    for (const Transform* p = t; p && !onBody; p = p->parent())
      onBody = p->gameObject().getComponent<Rigidbody>() != nullptr;
    bool hasCollider = false;
    for (const auto& comp : t->gameObject().components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c) continue;
      hasCollider = true;
      if (!*c->state_) {
        *c->state_ = new ColliderState;
        (*c->state_)->world = &owner_;
      }
      if (auto* mc = dynamic_cast<MeshCollider*>(c); mc && onBody) {
        // The shape itself is dropped at the end of the block; what remains is whatever buildShape
        // leaves in the shared hull store, ready for resolve's own build.
        ColliderShape scratch;
        scratch.hulls = &shapes_.hulls();
        static_cast<Collider&>(*mc).buildShape(scratch, absScale(mc->transform()), true);
      }
    }
    if (Rigidbody* own = t->gameObject().getComponent<Rigidbody>()) {
      // Its state now, with room for all the colliders it may hold.
      if (!*own->state_) *own->state_ = newBodyState();
      size_t colliders = 0;
      auto count = [&](auto& self, const GameObject& go) -> void {
        for (const auto& comp : go.components())
          colliders += dynamic_cast<const Collider*>(comp.get()) != nullptr;
        for (const Transform* child : go.transform().children()) self(self, child->gameObject());
      };
      // Counts the whole subtree, colliders of nested bodies included, so the reserve is an upper
      // bound for both lists and resolve can add to them without allocating.
      count(count, own->gameObject());
      (*own->state_)->parts.reserve(colliders);
      (*own->state_)->triggers.reserve(colliders);
    } else if (hasCollider) {
      ++bodiesWanted;
    }
  }
  // Tops the pool up rather than adding to it: with 3 spares and 5 objects wanting one, 2 are
  // made.
  while (spareBodies_.size() < bodiesWanted) {
    auto s = std::make_unique<BodyState>();
    s->parts.reserve(kSpareParts);
    s->triggers.reserve(kSpareParts);
    spareBodies_.push_back(std::move(s));
  }
}

}  // namespace tr
