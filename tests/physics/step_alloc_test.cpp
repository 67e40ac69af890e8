// Steps with steady contacts and triggers held must not touch the heap: the bridge and its contact
// tracker keep their storage between steps. This binary counts allocations
// (tests/support/counting_allocator), so it stands alone; Bullet's come from the physics layer's
// block heap, which takes its blocks from the heap through operator new, so they count too.

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/physics/bullet_heap.h"
#include "platform/physics/wheel_collider.h"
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

// Heap allocations made while `f` runs.
long counted(const std::function<void()>& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations.load();
}

// A body of three boxes: its own and two on child objects, so its compound has three children.
GameObject* addCrate(Scene& s, const std::string& name, vec3 pos) {
  GameObject* crate = addBox(s, name, pos, vec3(1, 0.5f, 1));
  for (int i = 0; i < 2; ++i) {
    GameObject* part = s.createObject(name + " Part " + std::to_string(i));
    part->transform().setParent(&crate->transform(), false);
    part->transform().setLocalPosition(vec3(float(i) - 0.5f, 0.5f, 0));
    part->addComponent<BoxCollider>()->size = vec3(0.4f);
  }
  crate->addComponent<Tally>();
  return crate;
}

// Bullet's memory is the block heap's, so every heap allocation Bullet causes is counted here.
TEST(StepAllocations, BulletTakesItsMemoryFromTheBlockHeap) {
  ASSERT_TRUE(bulletHeapInstalled());
  warmBulletHeap();
  const BulletHeapStats before = bulletHeapStats();
  void* a = nullptr;
  void* b = nullptr;
  void* large = nullptr;
  const long heap = counted([&] {
    a = btAlignedAlloc(200, 16);
    std::memset(a, 0xab, 200);
    btAlignedFree(a);
    b = btAlignedAlloc(180, 16);  // the same size of block: the one just freed
  });
  EXPECT_EQ(heap, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
  EXPECT_EQ(static_cast<unsigned char*>(b)[0], 0);  // handed out zeroed, as Bullet's own does
  EXPECT_EQ(static_cast<unsigned char*>(b)[179], 0);
  EXPECT_EQ(bulletHeapStats().blocksUsed, before.blocksUsed + 1);
  btAlignedFree(b);
  // Above the largest block: straight from the heap, and said so.
  EXPECT_EQ(counted([&] { large = btAlignedAlloc(100000, 16); }), 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 16, 0u);
  EXPECT_EQ(static_cast<unsigned char*>(large)[99999], 0);
  btAlignedFree(large);
  EXPECT_EQ(bulletHeapStats().large, before.large + 1);
  EXPECT_EQ(bulletHeapStats().chunks, before.chunks);
  EXPECT_EQ(bulletHeapStats().blocksUsed, before.blocksUsed);
}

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
  EXPECT_EQ(counted([&] { ps.steps(300); }), 0);
  EXPECT_EQ(zone.exits, 0);
}

// Pairs that meet for the first time: Bullet makes their collision algorithms, a compound pair
// its cache of child pairs, the manifolds and the solver's rows; the tracker its first reports.
// All of it comes from what the world took as it was made.
TEST(StepAllocations, FirstContactsOfNewPairsStepWithoutTheHeap) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    for (int i = 0; i < 3; ++i) {
      addCrate(s, "Low " + std::to_string(i), vec3(float(i) * 3, 0.6f, 0));
      addCrate(s, "High " + std::to_string(i), vec3(float(i) * 3 + 0.2f, 4.f + float(i), 0.1f));
    }
    // A crowd landing in four waves and staying awake: more contacts in a step than a new
    // solver has room for.
    for (int i = 0; i < 40; ++i)
      addBox(s, "Crowd " + std::to_string(i),
             vec3(float(i % 8) * 1.5f - 6, 0.7f + float(i % 4) * 0.4f, float(i / 8) * 1.5f + 3));
    GameObject* zone = s.createObject("Zone");
    zone->transform().setPosition(vec3(3, 2, 0));
    auto* trigger = zone->addComponent<BoxCollider>();
    trigger->size = vec3(1, 0.5f, 1);
    trigger->trigger = true;
    zone->addComponent<Tally>();
  });
  ps.steps(1);
  EXPECT_EQ(counted([&] { ps.steps(150); }), 0);
  int hits = 0;
  for (int i = 0; i < 3; ++i)
    hits += ps.find("High " + std::to_string(i))->getComponent<Tally>()->hits;
  EXPECT_GE(hits, 3);  // each high crate landed on its low one
  EXPECT_GE(ps.find("Zone")->getComponent<Tally>()->enters, 1);
}

// A kinematic body let go with a push, landing, losing a part, caught again: switching the body's
// state, rebuilding its compound and its first contacts stay off the heap.
TEST(StepAllocations, KinematicSwitchImpulseAndLostPartStepWithoutTheHeap) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addCrate(s, "Crate", vec3(0, 3, 0))->getComponent<Rigidbody>()->isKinematic = true;
  });
  ps.steps(5);
  GameObject& crate = *ps.find("Crate");
  auto& body = *crate.getComponent<Rigidbody>();
  const long heap = counted([&] {
    body.setKinematic(false);
    body.addImpulse(vec3(0, 2, 1));
    body.addTorqueImpulse(vec3(0.5f, 0, 0));
    ps.steps(60);
    ps.find("Crate Part 1")->getComponent<BoxCollider>()->setEnabled(false);
    body.addImpulse(vec3(0, 3, 0));
    ps.steps(30);
    body.setKinematic(true);
    ps.steps(5);
  });
  EXPECT_EQ(heap, 0);
  EXPECT_GE(crate.getComponent<Tally>()->hits, 1);
  EXPECT_LT(crate.transform().position().y, 2.f);  // it fell as a dynamic body
}

// Parts of a thrown copy that become bodies of their own in flight (broken pieces, switched on
// then): the copy was prepared while the course loaded, so their colliders' and bodies' states
// are ready (a body there at preparing gets its state then, one added later takes a kept one),
// and Bullet's objects come from the blocks.
TEST(StepAllocations, PartsBecomingBodiesStepWithoutTheHeap) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    GameObject* copy = addCrate(s, "Copy", vec3(0, 0.3f, 0));
    GameObject* early = s.find("Copy Part 0");
    GameObject* late = s.find("Copy Part 1");
    early->setActive(false);
    late->setActive(false);
    early->addComponent<Rigidbody>()->mass = 0.2f;
    s.system<PhysicsWorld>().prepareShapes(*copy);
    late->addComponent<Rigidbody>()->mass = 0.2f;
  });
  ps.steps(30);
  // A component started and an object switched on in play, as a level has many: the scene's
  // own lists have their storage before the parts are switched on.
  GameObject& ground = *ps.find("Ground");
  ground.addComponent<Tally>();
  ground.setActive(false);
  ground.setActive(true);
  ps.steps(1);
  Transform& copy = ps.find("Copy")->transform();  // finding by name skips inactive objects
  GameObject* parts[] = {&copy.child(0)->gameObject(), &copy.child(1)->gameObject()};
  vec3 start[2];
  const long heap = counted([&] {
    for (int i = 0; i < 2; ++i) {
      start[i] = parts[i]->transform().position();
      parts[i]->setActive(true);
      parts[i]->getComponent<Rigidbody>()->addImpulse(vec3(0.3f * float(2 * i - 1), 1, 0));
    }
    ps.steps(60);
  });
  EXPECT_EQ(heap, 0);
  for (int i = 0; i < 2; ++i)  // each flew off alone
    EXPECT_GT(glm::length(parts[i]->transform().position() - start[i]), 0.2f) << i;
}

// A car on four wheels driving, steering and braking: the wheels' step keeps its contacts and
// suspension pushes in storage it made as the wheels were enabled.
TEST(StepAllocations, WheelsDrivingAndBrakingStepWithoutTheHeap) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    GameObject* car = s.createObject("Car");
    car->transform().setPosition(vec3(0, 0.8f, 0));
    car->addComponent<BoxCollider>()->size = vec3(1.6f, 0.5f, 3.6f);
    car->addComponent<Rigidbody>()->mass = 1200;
    const vec3 corners[] = {
        {-0.8f, -0.1f, 1.3f}, {0.8f, -0.1f, 1.3f}, {-0.8f, -0.1f, -1.3f}, {0.8f, -0.1f, -1.3f}};
    for (const vec3& at : corners) {
      GameObject* w = s.createObject("Wheel", &car->transform());
      w->transform().setLocalPosition(at);
      w->addComponent<WheelCollider>();
    }
  });
  ps.steps(120);  // settled on its springs
  Transform& car = ps.find("Car")->transform();
  WheelCollider* wheels[4];
  for (int i = 0; i < 4; ++i) wheels[i] = car.child(i)->gameObject().getComponent<WheelCollider>();
  const vec3 start = car.position();
  const long heap = counted([&] {
    for (WheelCollider* w : wheels) w->motorTorque = 400;
    wheels[0]->steerAngle = wheels[1]->steerAngle = 20;
    ps.steps(120);
    for (WheelCollider* w : wheels) {
      w->motorTorque = 0;
      w->brakeTorque = 1500;
    }
    ps.steps(120);
  });
  EXPECT_EQ(heap, 0);
  EXPECT_GT(glm::length(car.position() - start), 1);  // it drove
  for (WheelCollider* w : wheels) EXPECT_TRUE(w->isGrounded());
}

}  // namespace
}  // namespace tr::test
