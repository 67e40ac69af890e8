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
#include <vector>

namespace tr {

class Collider;
class PhysicsBridge;

class ContactTracker {
 public:
  explicit ContactTracker(PhysicsBridge& bridge) : bridge_(bridge) {}
  void afterStep(btDispatcher& dispatcher);

 private:
  struct Touch {
    uint64_t key;
    const btPersistentManifold* manifold;
  };
  void collect(btDispatcher& dispatcher);

  PhysicsBridge& bridge_;
  std::vector<Touch> solid_;
  std::vector<uint64_t> triggerNow_, triggerPrev_, solidNow_, solidPrev_;
};

}  // namespace tr
