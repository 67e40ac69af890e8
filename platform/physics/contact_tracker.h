#pragma once
// Internal to platform/physics: turns Bullet's contact manifolds into the engine's reports.
//
// After each step every manifold is read once. A pair of colliders (keyed by their registration
// numbers) is inside a trigger when a point of theirs has no gap; trigger manifolds are then
// cleared, so next step's points are fresh and a leave is seen at once. Two solids touch when a
// point has no gap or the solver pushed on it (speculative contacts). Comparing with the step
// before gives enters, leaves and collision begins; all payloads are taken before any handler
// runs (handlers may add, switch or remove colliders), then dispatched in key order.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tr {

class Collider;
class PhysicsBridge;

class ContactTracker {
 public:
  explicit ContactTracker(PhysicsBridge& bridge);
  ~ContactTracker();
  void afterStep(btDispatcher& dispatcher);

 private:
  struct Touch {
    uint64_t key;
    uint32_t order;  // as found, so equal keys keep the manifolds' order
    const btPersistentManifold* manifold;
  };
  struct Scratch;  // the step's events and reports, kept so steps reuse their storage
  // The stages of afterStep, in its order.
  void collect(btDispatcher& dispatcher);
  void takeTriggerEvents();
  void takeCollisionEvents();
  void dispatchEvents();
  void releaseReports();

  PhysicsBridge& bridge_;
  std::vector<Touch> solid_;
  std::vector<uint64_t> triggerNow_, triggerPrev_, solidNow_, solidPrev_;
  std::unique_ptr<Scratch> scratch_;
};

}  // namespace tr
