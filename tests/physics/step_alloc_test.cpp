// Steps with steady contacts and triggers held must not touch the heap: the bridge and its contact
// tracker keep their storage between steps. This binary replaces the global
// allocation functions and Bullet's allocator with counting ones, so it stands alone.

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/physics/physics_test_scene.h"

namespace {
std::atomic<bool> counting = false;
std::atomic<long> allocations = 0;

void* allocate(std::size_t size, std::size_t align = 0) {
  if (counting) ++allocations;
  if (size == 0) size = 1;
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (size + align - 1) / align * align)
                : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* bulletAllocate(size_t size) {
  if (counting) ++allocations;
  return std::malloc(size);
}
void* bulletAllocateAligned(size_t size, int align) {
  if (counting) ++allocations;
  return std::aligned_alloc(size_t(align),
                            (size + size_t(align) - 1) / size_t(align) * size_t(align));
}
// Bullet's own allocations counted too, from before it allocates anything.
const bool bulletCounted = [] {
  btAlignedAllocSetCustom(bulletAllocate, std::free);
  btAlignedAllocSetCustomAligned(bulletAllocateAligned, std::free);
  return true;
}();
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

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
