/*
 * Drops boxes and rests them on a slope to check how the bounciness and friction of two touching
 * colliders combine: both are averaged, and a change to a shared material takes effect while the
 * simulation runs. Each test builds its scene first, since materials are created in that scene's
 * engine, then assigns them to the colliders before the first step.
 */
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
    Rigidbody* rb = ps.find("Box")->getComponent<Rigidbody>();
    std::vector<float> peaks;
    float lastVy = 0, fastest = 0;
    for (int i = 0; i < 400; ++i) {  // 8 s
      ps.steps(1);
      const float vy = rb->velocity().y;
      // A change from rising to not rising marks the top of a bounce; the height is read in the
      // step that detects it.
      if (lastVy > 0 && vy <= 0) peaks.push_back(ps.find("Box")->transform().position().y);
      lastVy = vy;
      if (i >= 350) fastest = std::max(fastest, glm::length(rb->velocity()));
    }
    if (bounce > 0) {
      // Dropped 2 m above its rest height: the first bounces climb back all the way, and it is
      // still moving at 8 s (a flat box tumbles after a few bounces, trading height for spin).
      ASSERT_GE(peaks.size(), 2u);
      EXPECT_GT(peaks[0], 2.4f);
      EXPECT_GT(peaks[1], 2.4f);
      EXPECT_GT(fastest, 1.f);
    } else {
      EXPECT_TRUE(peaks.empty() || peaks[0] < 0.6f);
      EXPECT_NEAR(ps.find("Box")->transform().position().y, 0.5f, 0.01f);
      EXPECT_LT(fastest, 0.01f);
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
  // The loop stopped in the step of the first hit, so this is the speed just after the bounce,
  // while the report holds the speed before it: 6.26 m/s in gives about 4.7 out.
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
  // 0.4 s of falling covers about 0.8 of the 2 m, so neither box has touched the floor when the
  // material changes.
  ps.steps(20);           // still falling
  shared.bounciness = 0;  // averages with the floor to 0.5
  ps.steps(60);
  // After the first landing a full bounce would climb back near 2.5; half a bounce does not.
  float highest = 0;
  // Half the speed returns a quarter of the height: 2 x 0.25 + 0.5 = 1.0, under the limit of 1.2.
  // This window runs from 1.6 to 2.8 s, and a full bounce would peak in it at about 2.56 s.
  for (int i = 0; i < 60; ++i) {
    ps.steps(1);
    highest = std::max(
        {highest, ps.find("A")->transform().position().y, ps.find("B")->transform().position().y});
  }
  EXPECT_LT(highest, 1.2f);
  EXPECT_NEAR(ps.find("A")->transform().position().y, ps.find("B")->transform().position().y,
              1e-4f);
}

TEST(PhysicsMaterial, FrictionOnASlopeAveragesAndUsesStaticFrictionAtRest) {
  // A 30 degree slope holds a resting box when the combined static friction is above tan 30 =
  // 0.577. Product rule: 0.9 x 0.3 = 0.27 would slide; the average 0.6 holds.
  struct Case {
    float slopeStatic, boxStatic, boxDynamic;
    bool holds;
  };
  // The third case tells the two frictions apart: static averages 0.7 and holds, while dynamic
  // averages (0.7 + 0.1) / 2 = 0.4 and would slide.
  for (const Case& c : {Case{0.9f, 0.3f, 0.3f, true}, Case{0.5f, 0.5f, 0.5f, false},
                        Case{0.7f, 0.7f, 0.1f, true}}) {
    PhysicsScene ps([](Scene& s) {
      GameObject* slope = s.createObject("Slope");
      slope->transform().setRotation(angleAxis(30, kRight));
      slope->addComponent<BoxCollider>()->size = vec3(4, 0.2f, 8);
      GameObject* box = addBox(s, "Box", vec3(0), vec3(0.5f));
      box->transform().setRotation(angleAxis(30, kRight));
      // Half the slope's thickness plus half the box's, taken along the tilted normal, so the box
      // starts in contact and at rest instead of landing.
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
    // In 2 s a friction of 0.5 lets the box speed up at 9.81 x (sin 30 - 0.5 cos 30) = 0.66 m/s²
    // and slide about 1.3 m, well past the 0.5 asked for.
    if (c.holds) EXPECT_LT(moved, 0.02f) << c.slopeStatic << "/" << c.boxStatic;
    else EXPECT_GT(moved, 0.5f) << c.slopeStatic << "/" << c.boxStatic;
  }
}

}  // namespace
}  // namespace tr::test
