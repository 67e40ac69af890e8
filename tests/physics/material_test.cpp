#include <gtest/gtest.h>

#include <algorithm>

#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

PhysicsMaterial& material(PhysicsScene& ps, const std::string& name, float bounce, float friction) {
  PhysicsMaterial& m = ps.engine.assets().create<PhysicsMaterial>(name);
  m.bounciness = bounce;
  m.dynamicFriction = m.staticFriction = friction;
  return m;
}

TEST(PhysicsMaterial, FullBounceKeepsBouncingNoBounceComesToRest) {
  for (float bounce : {1.f, 0.f}) {
    PhysicsScene ps([](Scene& s) {
      addGround(s);
      addBox(s, "Box", vec3(0, 2.5f, 0));
    });
    PhysicsMaterial& m = material(ps, "m", bounce, 0.5f);
    ps.find("Ground")->getComponent<BoxCollider>()->material = m;
    ps.find("Box")->getComponent<BoxCollider>()->material = m;
    ps.steps(250);
    float highest = 0;
    for (int i = 0; i < 100; ++i) {  // the 6th and 7th second
      ps.steps(1);
      highest = std::max(highest, ps.find("Box")->transform().position().y);
    }
    Rigidbody* rb = ps.find("Box")->getComponent<Rigidbody>();
    if (bounce > 0) {
      EXPECT_GT(highest, 1.5f);  // dropped from 2 m above its rest height, still near it
    } else {
      EXPECT_NEAR(highest, 0.5f, 0.01f);
      EXPECT_LT(glm::length(rb->velocity()), 0.01f);
    }
  }
}

TEST(PhysicsMaterial, TwoCollidersAverageTheirBounciness) {
  // Ball 0.5 on floor 1.0: averaging gives 0.75 (Bullet's own product would give 0.5).
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addBox(s, "Box", vec3(0, 2.5f, 0))->addComponent<Recorder>();
  });
  ps.find("Ground")->getComponent<BoxCollider>()->material = material(ps, "floor", 1, 0.5f);
  ps.find("Box")->getComponent<BoxCollider>()->material = material(ps, "box", 0.5f, 0.5f);
  auto* rec = ps.find("Box")->getComponent<Recorder>();
  Rigidbody* rb = ps.find("Box")->getComponent<Rigidbody>();
  while (rec->hits.empty() && ps.engine.time().frameCount < 500) ps.steps(1);
  ASSERT_FALSE(rec->hits.empty());
  const float in = -rec->hits[0].relativeVelocity.y;
  const float out = rb->velocity().y;
  EXPECT_NEAR(out / in, 0.75f, 0.06f);
}

TEST(PhysicsMaterial, ChangesActFromTheNextStepOnEveryColliderSharingIt) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addBox(s, "A", vec3(-2, 2.5f, 0));
    addBox(s, "B", vec3(2, 2.5f, 0));
  });
  PhysicsMaterial& shared = material(ps, "shared", 1, 0.5f);
  ps.find("Ground")->getComponent<BoxCollider>()->material = material(ps, "floor", 1, 0.5f);
  ps.find("A")->getComponent<BoxCollider>()->material = shared;
  ps.find("B")->getComponent<BoxCollider>()->material = shared;
  ps.steps(20);  // still falling
  shared.bounciness = 0;  // averages with the floor to 0.5
  ps.steps(60);
  // After the first landing a full bounce would climb back near 2.5; half a bounce does not.
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    ps.steps(1);
    highest = std::max({highest, ps.find("A")->transform().position().y,
                        ps.find("B")->transform().position().y});
  }
  EXPECT_LT(highest, 1.2f);
  EXPECT_NEAR(ps.find("A")->transform().position().y, ps.find("B")->transform().position().y, 1e-4f);
}

TEST(PhysicsMaterial, FrictionOnASlopeAveragesAndUsesStaticFrictionAtRest) {
  // A 30 degree slope holds a resting box when the combined static friction is above tan 30 =
  // 0.577. Product rule: 0.9 x 0.3 = 0.27 would slide; the average 0.6 holds.
  struct Case {
    float slopeStatic, boxStatic, boxDynamic;
    bool holds;
  };
  for (const Case& c : {Case{0.9f, 0.3f, 0.3f, true}, Case{0.5f, 0.5f, 0.5f, false},
                        Case{0.7f, 0.7f, 0.1f, true}}) {
    PhysicsScene ps([](Scene& s) {
      GameObject* slope = s.createObject("Slope");
      slope->transform().setRotation(angleAxis(30, kRight));
      slope->addComponent<BoxCollider>()->size = vec3(4, 0.2f, 8);
      GameObject* box = addBox(s, "Box", vec3(0), vec3(0.5f));
      box->transform().setRotation(angleAxis(30, kRight));
      box->transform().setPosition(slope->transform().transformPoint(vec3(0, 0.1f + 0.25f, 0)));
    });
    PhysicsMaterial& slope = material(ps, "slope", 0, 0.f);
    slope.staticFriction = c.slopeStatic;
    slope.dynamicFriction = c.slopeStatic;
    PhysicsMaterial& box = material(ps, "box", 0, 0.f);
    box.staticFriction = c.boxStatic;
    box.dynamicFriction = c.boxDynamic;
    ps.find("Slope")->getComponent<BoxCollider>()->material = slope;
    ps.find("Box")->getComponent<BoxCollider>()->material = box;
    const vec3 start = ps.find("Box")->transform().position();
    ps.steps(100);
    const float moved = glm::length(ps.find("Box")->transform().position() - start);
    if (c.holds) EXPECT_LT(moved, 0.02f) << c.slopeStatic << "/" << c.boxStatic;
    else EXPECT_GT(moved, 0.5f) << c.slopeStatic << "/" << c.boxStatic;
  }
}

}  // namespace
}  // namespace tr::test
