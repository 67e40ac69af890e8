#include "platform/physics/contact_tracker.h"

#include <algorithm>
#include <iterator>

#include "platform/core/collision.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/rigidbody.h"

namespace tr {

namespace {

constexpr size_t kPairRoom = 256;  // touching pairs in one step
constexpr size_t kEventRoom = 32;  // reports in one step
constexpr size_t kPointRoom = 32;  // contact points of one report

uint64_t pairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}
uint32_t lowSerial(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
uint32_t highSerial(uint64_t key) { return static_cast<uint32_t>(key); }

// The collider of one side of a contact point: a compound child by its index, else the
// standalone object's own collider.
Collider* sideCollider(const btCollisionObject* o, const ProxyOwner& w, int index) {
  if (w.kind != ProxyKind::Body) return w.collider;
  const btCollisionShape* shape = o->getCollisionShape();
  if (!shape || !shape->isCompound()) return nullptr;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
  return colliderOfShape(compound->getChildShape(index));
}

uint32_t serialOf(const Collider* c) {
  const ColliderState* s = PhysicsBridge::state(*c);
  return s ? s->serial : 0;
}

bool touching(const btManifoldPoint& pt, bool trigger) {
  if (pt.getDistance() <= 0) return true;
  return !trigger && pt.getAppliedImpulse() > 0;  // a speculative contact the solver acted on
}

void minus(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b,
           std::vector<uint64_t>& out) {
  out.clear();
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
}

// One side of a pair as the handlers hear it: the collider, and the body's object when the
// collider sits on another object of the body.
struct Side {
  Ref<Collider> collider;
  Ref<GameObject> object;
  Ref<GameObject> bodyObject;
  Ref<Rigidbody> body;
  vec3 velocity{0};
};

Side sideOf(Collider& c) {
  Side s;
  s.collider = c;
  s.object = c.gameObject();
  const ColliderState* cs = PhysicsBridge::state(c);
  if (cs && cs->body) {
    s.body = cs->body;
    if (&cs->body->gameObject() != &c.gameObject()) s.bodyObject = cs->body->gameObject();
    if (const BodyState* bs = PhysicsBridge::state(*cs->body)) s.velocity = bs->preVelocity;
  }
  return s;
}

struct TriggerEvent {
  uint32_t serialA, serialB;
  Side a, b;
  bool enter;
};

struct CollisionEvent {
  uint32_t serialA, serialB;
  Side a, b;
  std::vector<ContactPoint> points;  // as side a hears them
  vec3 impulseOnA{0};
};

// Calls `f` on every active, enabled component of `go` (a handler may add or switch components),
// listing them first in `list` (kept between calls for its storage).
template <class F>
void deliver(const Ref<GameObject>& ref, std::vector<Ref<Component>>& kept, F&& f) {
  GameObject* go = ref.get();
  if (!go || !go->activeInHierarchy()) return;
  std::vector<Ref<Component>> list;
  list.swap(kept);  // a handler that leads here again gets storage of its own
  list.clear();
  const auto& comps = go->components();
  for (size_t k = 1; k < comps.size(); ++k) list.emplace_back(comps[k].get());
  for (auto& r : list)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(*c);
  list.clear();
  kept.swap(list);
}

template <class F>
void deliverToSide(const Side& s, std::vector<Ref<Component>>& kept, F&& f) {
  deliver(s.object, kept, f);
  deliver(s.bodyObject, kept, f);
}

// The report one side hears, written into `c` (its storage reused).
void collisionFor(const CollisionEvent& e, bool forA, Collision& c) {
  const Side& self = forA ? e.a : e.b;
  const Side& other = forA ? e.b : e.a;
  c.gameObject = other.object;
  c.collider = other.collider;
  c.rigidbody = other.body;
  c.relativeVelocity = self.velocity - other.velocity;
  c.impulse = forA ? e.impulseOnA : -e.impulseOnA;
  c.contacts.clear();
  for (const ContactPoint& p : e.points) {
    ContactPoint q = p;
    if (!forA) {
      q.normal = -p.normal;
      q.thisCollider = p.otherCollider;
      q.otherCollider = p.thisCollider;
    }
    c.contacts.push_back(q);
  }
}

// The touching points of manifold `m` between colliders a and b, added to `e` as a hears them.
void addContactPoints(const btPersistentManifold& m, Collider* a, Collider* b, CollisionEvent& e) {
  const btCollisionObject* o0 = m.getBody0();
  const btCollisionObject* o1 = m.getBody1();
  const ProxyOwner& w0 = *ownerOf(o0);
  const ProxyOwner& w1 = *ownerOf(o1);
  for (int j = 0; j < m.getNumContacts(); ++j) {
    const btManifoldPoint& pt = m.getContactPoint(j);
    if (!touching(pt, false)) continue;
    const Collider* c0 = sideCollider(o0, w0, pt.m_index0);
    const Collider* c1 = sideCollider(o1, w1, pt.m_index1);
    const bool aIs0 = c0 == a && c1 == b;
    if (!aIs0 && !(c0 == b && c1 == a)) continue;
    // Bullet's normal points from body1 towards body0.
    const vec3 normalToA = aIs0 ? toGlm(pt.m_normalWorldOnB) : -toGlm(pt.m_normalWorldOnB);
    ContactPoint cp;
    cp.point = 0.5f * (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB()));
    cp.normal = normalToA;
    cp.thisCollider = a;
    cp.otherCollider = b;
    cp.separation = pt.getDistance();
    e.points.push_back(cp);
    e.impulseOnA += normalToA * pt.getAppliedImpulse();
  }
}

}  // namespace

struct ContactTracker::Scratch {
  std::vector<uint64_t> keys;
  std::vector<TriggerEvent> triggers;
  std::vector<CollisionEvent> collisions;  // the first `collisionCount` are this step's
  size_t collisionCount = 0;
  Collision forA, forB;
  std::vector<Ref<Component>> components;
};

ContactTracker::ContactTracker(PhysicsBridge& bridge)
    : bridge_(bridge), scratch_(std::make_unique<Scratch>()) {
  // Room for a busy step from the start, so a flight's first crowded steps do not grow them.
  solid_.reserve(kPairRoom);
  for (auto* keys : {&triggerNow_, &triggerPrev_, &solidNow_, &solidPrev_, &scratch_->keys})
    keys->reserve(kPairRoom);
  scratch_->triggers.reserve(kEventRoom);
  scratch_->collisions.resize(kEventRoom);
  for (CollisionEvent& e : scratch_->collisions) e.points.reserve(kPointRoom);
  scratch_->forA.contacts.reserve(kPointRoom);
  scratch_->forB.contacts.reserve(kPointRoom);
  scratch_->components.reserve(kEventRoom);
}
ContactTracker::~ContactTracker() = default;

void ContactTracker::collect(btDispatcher& dispatcher) {
  solid_.clear();
  triggerNow_.clear();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const ProxyOwner* w0 = ownerOf(o0);
    const ProxyOwner* w1 = ownerOf(o1);
    if (!w0 || !w1) continue;
    const bool trigger = w0->isTrigger() || w1->isTrigger();
    // Points of one manifold nearly always share their colliders: look them up only when the
    // compound child indices change (a standalone side has one collider whatever its index).
    const bool byIndex0 = w0->kind == ProxyKind::Body, byIndex1 = w1->kind == ProxyKind::Body;
    int seen0 = -2, seen1 = -2;
    uint64_t last = 0;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (!touching(pt, trigger)) continue;
      const int i0 = byIndex0 ? pt.m_index0 : -1, i1 = byIndex1 ? pt.m_index1 : -1;
      if (i0 == seen0 && i1 == seen1) continue;
      seen0 = i0;
      seen1 = i1;
      const Collider* c0 = sideCollider(o0, *w0, i0);
      const Collider* c1 = sideCollider(o1, *w1, i1);
      if (!c0 || !c1) continue;
      const uint32_t s0 = serialOf(c0), s1 = serialOf(c1);
      if (!s0 || !s1 || s0 == s1) continue;
      const uint64_t key = pairKey(s0, s1);
      if (key == last) continue;
      last = key;
      if (trigger) triggerNow_.push_back(key);
      else solid_.push_back({key, static_cast<uint32_t>(solid_.size()), m});
    }
    if (trigger) m->clearManifold();
  }
  std::sort(triggerNow_.begin(), triggerNow_.end());
  triggerNow_.erase(std::unique(triggerNow_.begin(), triggerNow_.end()), triggerNow_.end());
  std::sort(solid_.begin(), solid_.end(), [](const Touch& a, const Touch& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  solidNow_.clear();
  for (const Touch& t : solid_)
    if (solidNow_.empty() || solidNow_.back() != t.key) solidNow_.push_back(t.key);
}

void ContactTracker::afterStep(btDispatcher& dispatcher) {
  collect(dispatcher);
  // Payloads first: nothing below reads Bullet once a handler has run.
  takeTriggerEvents();
  takeCollisionEvents();
  triggerPrev_.swap(triggerNow_);
  solidPrev_.swap(solidNow_);
  dispatchEvents();
  releaseReports();
}

// Leaves, then enters, each in key order.
void ContactTracker::takeTriggerEvents() {
  Scratch& sc = *scratch_;
  sc.triggers.clear();
  auto addTrigger = [&](uint64_t key, bool enter) {
    Collider* a = bridge_.colliderBySerial(lowSerial(key));
    Collider* b = bridge_.colliderBySerial(highSerial(key));
    if (!a || !b) return;  // switched off or gone: no further reports
    sc.triggers.push_back({lowSerial(key), highSerial(key), sideOf(*a), sideOf(*b), enter});
  };
  minus(triggerPrev_, triggerNow_, sc.keys);
  for (uint64_t key : sc.keys) addTrigger(key, false);
  minus(triggerNow_, triggerPrev_, sc.keys);
  for (uint64_t key : sc.keys) addTrigger(key, true);
}

// Collision begins in key order, each with the points of every manifold of its pair.
void ContactTracker::takeCollisionEvents() {
  Scratch& sc = *scratch_;
  sc.collisionCount = 0;
  minus(solidNow_, solidPrev_, sc.keys);
  auto touch = solid_.begin();
  for (uint64_t key : sc.keys) {
    Collider* a = bridge_.colliderBySerial(lowSerial(key));
    Collider* b = bridge_.colliderBySerial(highSerial(key));
    if (!a || !b) continue;
    if (sc.collisionCount == sc.collisions.size()) sc.collisions.emplace_back();
    CollisionEvent& e = sc.collisions[sc.collisionCount];  // its points' storage reused
    e.serialA = lowSerial(key);
    e.serialB = highSerial(key);
    e.a = sideOf(*a);
    e.b = sideOf(*b);
    e.points.clear();
    e.impulseOnA = vec3(0);
    touch = std::lower_bound(touch, solid_.end(), key,
                             [](const Touch& t, uint64_t k) { return t.key < k; });
    for (auto it = touch; it != solid_.end() && it->key == key; ++it)
      addContactPoints(*it->manifold, a, b, e);
    if (!e.points.empty()) ++sc.collisionCount;
  }
}

// A collider switched off or destroyed by an earlier handler takes no part in later events.
void ContactTracker::dispatchEvents() {
  Scratch& sc = *scratch_;
  auto stillThere = [&](uint32_t sa, uint32_t sb) {
    return bridge_.colliderBySerial(sa) && bridge_.colliderBySerial(sb);
  };
  for (const TriggerEvent& e : sc.triggers) {
    if (!stillThere(e.serialA, e.serialB)) continue;
    auto tell = [&](const Side& self, const Side& other) {
      deliverToSide(self, sc.components, [&](Component& c) {
        if (Collider* o = other.collider.get()) {
          if (e.enter) c.onTriggerEnter(*o);
          else c.onTriggerExit(*o);
        }
      });
    };
    tell(e.a, e.b);
    tell(e.b, e.a);
  }
  for (size_t i = 0; i < sc.collisionCount; ++i) {
    const CollisionEvent& e = sc.collisions[i];
    if (!stillThere(e.serialA, e.serialB)) continue;
    collisionFor(e, true, sc.forA);
    collisionFor(e, false, sc.forB);
    deliverToSide(e.a, sc.components, [&](Component& c) { c.onCollisionEnter(sc.forA); });
    deliverToSide(e.b, sc.components, [&](Component& c) { c.onCollisionEnter(sc.forB); });
  }
}

// Nothing of this step's reports outlives it: the references go, the storage stays.
void ContactTracker::releaseReports() {
  Scratch& sc = *scratch_;
  for (size_t i = 0; i < sc.collisionCount; ++i) sc.collisions[i].a = sc.collisions[i].b = Side{};
  sc.triggers.clear();
  for (Collision* c : {&sc.forA, &sc.forB}) {
    c->gameObject = {};
    c->collider = {};
    c->rigidbody = {};
    c->contacts.clear();
  }
}

}  // namespace tr
