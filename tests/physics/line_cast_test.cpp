/*
 * Fires straight line casts through small scenes and checks which collider each one picks and the
 * distance, point or normal it reports. The scenes cover layer masks with triggers and a body of
 * several parts, a static wall moved between two casts, and flat and tilted faces. One hit record
 * is reused from cast to cast, so it is read only after a cast has returned true.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

TEST(LineCast, SeesOnlyTheLayersItIsGiven) {
  Layers::setLayerName(9, "Parts");
  PhysicsScene ps([](Scene& s) {
    addGround(s)->layer = Layers::kGround;
    addBox(s, "Obstacle", vec3(0, 1, 0), vec3(1), 0);  // Default layer, static
    GameObject* zone = addBox(s, "Zone", vec3(0, 5, 0), vec3(2), 0);
    zone->getComponent<BoxCollider>()->trigger = true;
    // A body whose child part is on its own layer.
    GameObject* body = addBox(s, "Body", vec3(5, 1, 0));
    GameObject* part = s.createObject("Part", &body->transform());
    part->transform().setLocalPosition(vec3(0, 1, 0));
    part->addComponent<BoxCollider>();
    part->layer = 9;
  });
  PhysicsWorld& w = ps.world();
  const vec3 top(0, 10, 0), bottom(0, -10, 0);
  RaycastHit hit;

  ASSERT_TRUE(w.lineCast(top, bottom, layerMask({"Ground"}), hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Ground");
  EXPECT_NEAR(hit.distance, 10.f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);

  // The zone's top is at 5 + 1 = 6 and the obstacle's at 1 + 0.5 = 1.5, so the trigger is met
  // first; with triggers left out the cast goes on for 10 - 1.5 = 8.5.
  ASSERT_TRUE(w.lineCast(top, bottom, layerMask({"Default"}), hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Zone");  // triggers count unless left out
  ASSERT_TRUE(w.lineCast(top, bottom, layerMask({"Default"}), hit, false));
  EXPECT_EQ(hit.collider->gameObject().name, "Obstacle");
  EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);

  EXPECT_FALSE(w.lineCast(top, bottom, layerMask({"UI", "Ignore Raycast"}), hit));
  EXPECT_FALSE(w.lineCast(top, bottom, layerMask({"No such layer"}), hit));
  EXPECT_FALSE(w.lineCast(top, top, Layers::kAll, hit));

  // Inside a body's compound each part keeps its own layer.
  ps.steps(1);  // the body falls a little; the part goes with it
  const vec3 ptop(5, 10, 0), pbottom(5, -10, 0);
  ASSERT_TRUE(w.lineCast(ptop, pbottom, layerMask({"Parts"}), hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Part");
  EXPECT_EQ(hit.rigidbody.get(), ps.find("Body")->getComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.y, ps.find("Part")->transform().position().y + 0.5f, 1e-4f);
  // The part sits on top of the body's own box, so this cast must pass through the part, which its
  // mask leaves out, to reach the box below.
  ASSERT_TRUE(w.lineCast(ptop, pbottom, layerMask({"Default"}), hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Body");
  Layers::setLayerName(9, "");
}

TEST(LineCast, SeesStaticCollidersWhereTheirTransformsMovedThem) {
  PhysicsScene ps([](Scene& s) { addBox(s, "Wall", vec3(0, 0, 5), vec3(4, 4, 1), 0); });
  ps.steps(1);
  RaycastHit hit;
  ASSERT_TRUE(ps.world().lineCast(vec3(0), vec3(0, 0, 20), Layers::kAll, hit));
  // The near face lies half the wall's thickness before its centre: 5 - 0.5 = 4.5 here, 10 - 0.5 =
  // 9.5 after the move.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  ps.find("Wall")->transform().setPosition(vec3(0, 0, 10));
  ps.steps(1);
  ASSERT_TRUE(ps.world().lineCast(vec3(0), vec3(0, 0, 20), Layers::kAll, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
}

// A wheel pushes its load along the normal: a milliradian off, as a convex cast gives it, made a
// parked car creep across flat ground.
TEST(LineCast, BoxFacesGiveTheirExactNormal) {
  PhysicsScene ps([](Scene& s) {
    addGround(s, 200);
    GameObject* tilted = addBox(s, "Tilted", vec3(30, 2, 0), vec3(6, 1, 6), 0);
    tilted->transform().setRotation(angleAxis(20, kForward));
  });
  ps.steps(1);
  RaycastHit hit;
  float worst = 0;
  for (int i = 0; i < 50; ++i) {
    // Uneven steps spread the casts diagonally over the ground, from (-150, 90) to about (149,
    // -91), so an error at one place shows up in worst.
    const float x = -150 + 6.1f * static_cast<float>(i), z = 90 - 3.7f * static_cast<float>(i);
    ASSERT_TRUE(ps.world().lineCast(vec3(x, 0.6f, z), vec3(x, -0.4f, z), Layers::kAll, hit));
    worst = std::max(worst, glm::length(hit.normal - kUp));
  }
  // Unit normals a milliradian apart differ by about 0.001, a thousand times this limit.
  EXPECT_LT(worst, 1e-6f);
  ASSERT_TRUE(ps.world().lineCast(vec3(30.3f, 6, 0.7f), vec3(30.3f, 0, 0.7f), Layers::kAll, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Tilted");
  EXPECT_LT(glm::length(hit.normal - angleAxis(20, kForward) * kUp), 1e-6f);
}

}  // namespace
}  // namespace tr::test
