// Steps with steady contacts and triggers held must not touch the heap: the bridge and its contact
// tracker keep their storage between steps. This binary counts allocations
// (tests/support/counting_allocator), so it stands alone; Bullet's come from the physics layer's
// block heap, which takes its blocks from the heap through operator new, so they count too.

#include <gtest/gtest.h>

#include <string>

#include "tests/physics/physics_test_scene.h"
#include "tests/support/counting_allocator.h"

namespace {
using tr::test::heap::allocations;
using tr::test::heap::counting;
}  // namespace

namespace tr::test {
namespace {

// Counts what it hears, storing nothing.
struct Tally : Behaviour<Tally> {
  int enters = 0, exits = 0, hits = 0, points = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
  void onTriggerExit(Collider&) override { ++exits; }
  void onCollisionEnter(const Collision& c) override {
    ++hits;
    points += static_cast<int>(c.contacts.size());
  }
};

// Bodies resting on the ground and in a trigger: every step finds contacts, sorts and compares
// them and keeps the trigger held, and none of it may allocate. (New pairs are another matter:
// Bullet makes a collision algorithm for each pair when their boxes first overlap.)
TEST(StepAllocations, RestingContactsAndHeldTriggersStepWithoutTheHeap) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    for (int i = 0; i < 4; ++i)
      addBox(s, "Resting " + std::to_string(i), vec3(float(i) * 1.5f + 1, 0.5f, 0));
    addBox(s, "Under", vec3(-2, 0.5f, 0));
    addBox(s, "Stacked", vec3(-2, 1.5f, 0));
    GameObject* zone = s.createObject("Zone");
    zone->transform().setPosition(vec3(-2, 0.5f, 0));
    auto* trigger = zone->addComponent<BoxCollider>();
    trigger->size = vec3(2);
    trigger->trigger = true;
    zone->addComponent<Tally>();
  });
  ps.steps(300);  // the boxes settle and fall asleep; pools and buffers reach their size
  Tally& zone = *ps.find("Zone")->getComponent<Tally>();
  ASSERT_GE(zone.enters, 2);  // the box under the stack and the stacked one
  allocations = 0;
  counting = true;
  ps.steps(300);
  counting = false;
  EXPECT_EQ(zone.exits, 0);
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace tr::test
