#include <gtest/gtest.h>

#include <cstring>

#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

// A pile of boxes, a body of two parts, a kinematic pusher and a trigger: 300 steps, every
// body's pose kept bit for bit.
std::vector<float> run() {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    for (int i = 0; i < 24; ++i) {
      GameObject* b = addBox(s, "Box" + std::to_string(i),
                             vec3((i % 4) * 0.7f - 1, 0.6f + (i / 4) * 1.1f, (i % 3) * 0.3f),
                             vec3(0.6f + 0.05f * (i % 5)), 1 + (i % 3));
      b->transform().setRotation(angleAxis(i * 17.f, glm::normalize(vec3(1, i % 2, 0.5f))));
    }
    GameObject* pair = addBox(s, "Pair", vec3(4, 3, 0));
    GameObject* part = s.createObject("PairPart", &pair->transform());
    part->transform().setLocalPosition(vec3(0.8f, 0.4f, 0));
    part->addComponent<BoxCollider>()->size = vec3(0.6f);
    GameObject* pusher = addBox(s, "Pusher", vec3(-6, 0.5f, 0), vec3(1, 1, 3));
    pusher->getComponent<Rigidbody>()->isKinematic = true;
    pusher->addComponent<Mover>()->velocity = vec3(1.5f, 0, 0);
    GameObject* zone = addBox(s, "Zone", vec3(0, 1, 0), vec3(6, 2, 6), 0);
    zone->getComponent<BoxCollider>()->trigger = true;
  });
  ps.engine.runFrames(360);
  std::vector<float> poses;
  for (auto& go : ps.scene().objects()) {
    if (!go || !go->getComponent<Rigidbody>()) continue;
    vec3 p = go->transform().position();
    quat r = go->transform().rotation();
    poses.insert(poses.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
  }
  return poses;
}

TEST(Determinism, TwoIdenticalRunsGiveIdenticalPoses) {
  const std::vector<float> a = run();
  const std::vector<float> b = run();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 26u * 7);
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The pile did move: the run is not trivially the same.
  EXPECT_NE(a[1], 0.6f);
}

}  // namespace
}  // namespace tr::test
