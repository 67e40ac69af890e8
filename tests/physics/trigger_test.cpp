#include <gtest/gtest.h>

#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

using Events = std::vector<std::string>;

GameObject* addGate(Scene& s, const std::string& name, float z) {
  GameObject* g = s.createObject(name);
  g->transform().setPosition(vec3(0, 1, z));
  auto* box = g->addComponent<BoxCollider>();
  box->size = vec3(4, 2, 0.5f);
  box->trigger = true;
  g->addComponent<Recorder>();
  return g;
}

TEST(Trigger, KinematicRunnerThroughStaticGatesEntersAndLeavesEachOnce) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addGate(s, "Gate1", 5);
    addGate(s, "Gate2", 10);
    // The runner: a kinematic body moved by its transform, its trigger collider on a child.
    GameObject* runner = s.createObject("Runner");
    runner->transform().setPosition(vec3(0, 1, 0.05f));
    auto* rb = runner->addComponent<Rigidbody>();
    rb->isKinematic = true;
    runner->addComponent<Mover>()->velocity = vec3(0, 0, 5);
    runner->addComponent<Recorder>();
    GameObject* feet = s.createObject("Feet", &runner->transform());
    auto* box = feet->addComponent<BoxCollider>();
    box->size = vec3(0.5f, 0.8f, 0.5f);
    box->trigger = true;
    feet->addComponent<Recorder>();
  });
  ps.steps(150);  // 0.1 m a step: past both gates
  const Events expected{"enter:Gate1", "exit:Gate1", "enter:Gate2", "exit:Gate2"};
  auto* runner = ps.find("Runner")->getComponent<Recorder>();
  EXPECT_EQ(runner->events, expected);
  // Each at the first step that overlaps, or no longer overlaps (feet 0.5 deep, gates 0.5 deep):
  // a leave reported from stale contact points would come steps late.
  const float at[] = {4.55f, 5.55f, 9.55f, 10.55f};
  for (size_t i = 0; i < runner->where.size() && i < 4; ++i)
    EXPECT_NEAR(runner->where[i].z, at[i], 1e-3f) << runner->events[i];
  EXPECT_EQ(ps.find("Feet")->getComponent<Recorder>()->events, expected);
  for (const char* gate : {"Gate1", "Gate2"})
    EXPECT_EQ(ps.find(gate)->getComponent<Recorder>()->events, (Events{"enter:Feet", "exit:Feet"}))
        << gate;
}

TEST(Trigger, ThrownObjectEntersAndLeavesAZone) {
  for (bool triggerOnBody : {false, true}) {
    PhysicsScene ps([&](Scene& s) {
      GameObject* zone = addGate(s, "Zone", 5);
      zone->getComponent<BoxCollider>()->size = vec3(4, 4, 2);
      GameObject* thrown = addBox(s, "Thrown", vec3(0, 1, 0), vec3(0.5f));
      thrown->getComponent<BoxCollider>()->trigger = triggerOnBody;
      thrown->getComponent<Rigidbody>()->useGravity = false;
      thrown->addComponent<Recorder>();
    });
    ps.find("Thrown")->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 10));
    ps.steps(100);
    EXPECT_EQ(ps.find("Zone")->getComponent<Recorder>()->events,
              (Events{"enter:Thrown", "exit:Thrown"}))
        << "trigger on body: " << triggerOnBody;
    EXPECT_EQ(ps.find("Thrown")->getComponent<Recorder>()->events,
              (Events{"enter:Zone", "exit:Zone"}));
  }
}

TEST(Trigger, ColliderSwitchedOffInsideGivesNoFurtherReports) {
  PhysicsScene ps([](Scene& s) {
    addGate(s, "Gate", 0);
    GameObject* box = addBox(s, "Box", vec3(0, 1, 0), vec3(0.5f));
    box->getComponent<Rigidbody>()->isKinematic = true;
  });
  ps.steps(5);
  auto* gate = ps.find("Gate")->getComponent<Recorder>();
  ASSERT_EQ(gate->events, (Events{"enter:Box"}));
  ps.find("Gate")->getComponent<BoxCollider>()->setEnabled(false);
  ps.steps(5);
  ps.find("Box")->transform().setPosition(vec3(0, 1, 20));  // leaves where the gate was
  ps.steps(5);
  EXPECT_EQ(gate->events, (Events{"enter:Box"}));
  // Switched on again with the box back inside: a new entry.
  ps.find("Box")->transform().setPosition(vec3(0, 1, 0));
  ps.find("Gate")->getComponent<BoxCollider>()->setEnabled(true);
  ps.steps(5);
  EXPECT_EQ(gate->events, (Events{"enter:Box", "enter:Box"}));
  // The box's object destroyed inside: no leave either, and nothing breaks.
  ps.scene().destroy(*ps.find("Box"));
  ps.steps(5);
  EXPECT_EQ(gate->events, (Events{"enter:Box", "enter:Box"}));
}

TEST(Trigger, BodyFallingAsleepInsideStaysInside) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addGate(s, "Zone", 0)->getComponent<BoxCollider>()->size = vec3(4, 2, 4);
    addBox(s, "Box", vec3(0, 0.5f, 0), vec3(0.5f));
  });
  ps.steps(300);
  ASSERT_TRUE(ps.find("Box")->getComponent<Rigidbody>()->isSleeping());
  EXPECT_EQ(ps.find("Zone")->getComponent<Recorder>()->events, (Events{"enter:Box"}));
}

// Scene systems: one made up front, one a report handler makes on first use (the first sound,
// the first particles).
struct EarlySystem : SceneSystem {
  explicit EarlySystem(Scene&) {}
};
struct LateSystem : SceneSystem {
  explicit LateSystem(Scene&) {}
  int steps = 0;
  void fixedStep(float) override { ++steps; }
};
struct MakesASystem : Behaviour<MakesASystem> {
  void onTriggerEnter(Collider&) override { scene().system<LateSystem>(); }
};

TEST(Trigger, HandlerMayMakeTheScenesFirstSystemOfAKind) {
  PhysicsScene ps([](Scene& s) {
    s.system<PhysicsWorld>();  // the engine walks the physics world first, then the others
    s.system<EarlySystem>();
    addGate(s, "Zone", 0)->addComponent<MakesASystem>();
    addBox(s, "Box", vec3(0, 1, 0), vec3(0.5f))->getComponent<Rigidbody>()->isKinematic = true;
  });
  ps.steps(3);  // the report comes while the engine walks the scene's systems
  ASSERT_NE(ps.scene().findSystem<LateSystem>(), nullptr);
  EXPECT_GE(ps.scene().findSystem<LateSystem>()->steps, 2);
}

}  // namespace
}  // namespace tr::test
