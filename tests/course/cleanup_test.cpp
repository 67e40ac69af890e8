// Clean-up and deformation: the destroyer reacts to the detector leaving only; dents fall off
// linearly within 0.2 units, need an impulse of at least minImpulse, accumulate and are undone.

#include <gtest/gtest.h>

#include "course/deformable.h"
#include "course/destroyer.h"
#include "platform/core/collision.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {
namespace {

class Cleanup : public EngineFixture {
 protected:
  GameObject* scenery = nullptr;
  Destroyer* destroyer = nullptr;
  GameObject* listed = nullptr;
  GameObject* bystander = nullptr;
  GameObject* detector = nullptr;
  GameObject* other = nullptr;
  GameObject* wall = nullptr;
  Deformable* dent = nullptr;
  Mesh* shared = nullptr;

  void SetUp() override {
    load([this](Scene& s) {
      scenery = s.createObject("Row");
      scenery->addComponent<BoxCollider>()->trigger = true;
      destroyer = scenery->addComponent<Destroyer>();
      listed = s.createObject("Prop");
      bystander = s.createObject("Tree");
      destroyer->ObjList = {listed, nullptr};  // a listed object may already be gone
      detector = s.createObject("Destroyer Detector");
      detector->addComponent<BoxCollider>();
      other = s.createObject("Runner");
      other->addComponent<BoxCollider>();

      // A wall of vertices along x at y = 0, one every 0.05 units, scaled by 2 in the world.
      shared = &s.assets().create<Mesh>("Strip");
      std::vector<vec3> v;
      for (int i = 0; i <= 20; ++i) v.push_back({0.05f * static_cast<float>(i), 0, 0});
      shared->setVertices(v);
      wall = s.createObject("Wall");
      wall->transform().setPosition({10, 0, 0});
      wall->addComponent<MeshFilter>()->sharedMesh = *shared;
      wall->addComponent<MeshCollider>()->sharedMesh = *shared;
      dent = wall->addComponent<Deformable>();
    });
  }

  bool alive(GameObject* go) const {
    for (auto& o : engine.scene()->objects())
      if (o.get() == go) return !go->destroyed();
    return false;
  }
  // A hit at local x `at` on the wall, pushing along -y (its normal points into the wall).
  Collision hit(float at, float impulse) const {
    Collision c;
    c.gameObject = other;
    ContactPoint p;
    p.point = wall->transform().transformPoint({at, 0, 0});
    p.normal = {0, -1, 0};
    c.contacts.push_back(p);
    c.impulse = {0, impulse, 0};
    return c;
  }
  float y(int vertex) const { return dent->m->vertices()[static_cast<size_t>(vertex)].y; }
};

TEST_F(Cleanup, DestroyerGoesWhenTheDetectorLeavesOnly) {
  auto* runner = other->getComponent<BoxCollider>();
  auto* probe = detector->getComponent<BoxCollider>();
  destroyer->onTriggerExit(*runner);
  destroyer->onTriggerEnter(*probe);
  engine.runFrame(kFrame);
  EXPECT_TRUE(alive(scenery));
  EXPECT_TRUE(alive(listed));

  destroyer->onTriggerExit(*probe);
  engine.runFrame(kFrame);
  EXPECT_FALSE(alive(scenery));
  EXPECT_FALSE(alive(listed));
  EXPECT_TRUE(alive(bystander));
}

TEST_F(Cleanup, DestroyerWithAnEmptyListTakesOnlyItself) {
  destroyer->ObjList.clear();
  destroyer->DestroyObject();
  engine.runFrame(kFrame);
  EXPECT_FALSE(alive(scenery));
  EXPECT_TRUE(alive(listed));
}

TEST_F(Cleanup, DentNeedsTheMinimumImpulse) {
  ASSERT_TRUE(dent->m);
  EXPECT_NE(dent->m.get(), shared);  // its own copy: the shared mesh never changes
  dent->onCollisionEnter(hit(0.5f, 1.9f));
  EXPECT_EQ(dent->radius, 0.2f);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(y(i), 0);
  dent->onCollisionEnter(hit(0.5f, 2.f));
  EXPECT_LT(y(10), 0);
}

TEST_F(Cleanup, DentFallsOffLinearlyWithinTheRadiusInMeshUnits) {
  // The wall is not scaled here, so local and world units agree: impulse 10 moves the vertex at
  // the point by 10 x 0.2 x 0.05 = 0.1, one 0.1 away by half that, 0.2 away not at all.
  dent->onCollisionEnter(hit(0.5f, 10));
  EXPECT_NEAR(y(10), -0.1f, 1e-5);
  EXPECT_NEAR(y(12), -0.05f, 1e-5);
  EXPECT_NEAR(y(8), -0.05f, 1e-5);
  EXPECT_NEAR(y(14), 0, 1e-6);  // exactly 0.2 away, up to rounding of the distance
  EXPECT_NEAR(y(6), 0, 1e-6);
  for (int i : {0, 5, 15, 20}) EXPECT_EQ(y(i), 0) << i;
  EXPECT_EQ(shared->vertices()[10].y, 0);
  EXPECT_LT(dent->m->bounds().min().y, -0.09f);

  // The same place again deepens the same dent; the dented vertex now lies 0.1 from the point.
  dent->onCollisionEnter(hit(0.5f, 10));
  EXPECT_NEAR(y(10), -0.15f, 1e-5);
  EXPECT_LT(y(11), -0.075f);
}

TEST_F(Cleanup, ContactPointFollowsTheObjectsTransform) {
  wall->transform().setLocalScale(2);
  wall->transform().setRotation(angleAxis(90, kForward));
  // World point of local x 0.5; the world normal (-1, 0, 0) is local -y after the rotation.
  Collision c = hit(0.5f, 10);
  c.contacts[0].normal = wall->transform().transformDirection({0, -1, 0});
  dent->onCollisionEnter(c);
  EXPECT_NEAR(y(10), -0.1f, 1e-4);
  EXPECT_NEAR(y(12), -0.05f, 1e-4);
}

// A dent reshapes what the physics sees (the collider is rebuilt from the dented copy) and the
// lighting (normals recalculated), not only the vertices.
TEST_F(Cleanup, ADentRebuildsTheColliderAndTheNormals) {
  Deformable* grid = nullptr;
  GameObject* ball = nullptr;
  const int index = engine.addScene("grid", [&](Scene& s) {
    // 9 x 9 vertices 0.05 apart in the ground plane, centred on the origin, two triangles a cell.
    Mesh& mesh = s.assets().create<Mesh>("Grid");
    std::vector<vec3> v;
    std::vector<uint32_t> tris;
    for (int z = 0; z < 9; ++z)
      for (int x = 0; x < 9; ++x)
        v.push_back({0.05f * static_cast<float>(x - 4), 0, 0.05f * static_cast<float>(z - 4)});
    for (uint32_t z = 0; z < 8; ++z)
      for (uint32_t x = 0; x < 8; ++x) {
        const uint32_t i = z * 9 + x;
        tris.insert(tris.end(), {i, i + 9, i + 1, i + 1, i + 9, i + 10});
      }
    mesh.setVertices(v);
    mesh.setIndices(tris);
    mesh.recalculateNormals();
    GameObject* floor = s.createObject("Floor");
    floor->addComponent<MeshFilter>()->sharedMesh = mesh;
    floor->addComponent<MeshCollider>()->sharedMesh = mesh;
    grid = floor->addComponent<Deformable>();
    ball = s.createObject("Ball");
  });
  engine.loadScene(index);
  engine.runFrame(kFrame);
  ASSERT_TRUE(grid && grid->m);
  PhysicsWorld& physics = engine.scene()->system<PhysicsWorld>();
  auto surfaceY = [&] {
    RaycastHit h;
    return physics.lineCast({0, 1, 0}, {0, -1, 0}, h) ? h.point.y : 99.f;
  };
  EXPECT_NEAR(surfaceY(), 0, 1e-4);
  const std::vector<vec3> normalsBefore = grid->m->normals();

  Collision c;
  c.gameObject = ball;
  ContactPoint p;
  p.point = vec3(0);
  p.normal = {0, -1, 0};
  c.contacts.push_back(p);
  c.impulse = {0, 10, 0};
  grid->onCollisionEnter(c);  // the centre vertex sinks by 10 x 0.2 x 0.05 = 0.1
  engine.runFrame(kFrame);
  EXPECT_NEAR(surfaceY(), -0.1f, 1e-3);
  int tilted = 0;
  for (size_t i = 0; i < normalsBefore.size(); ++i)
    tilted += glm::length(grid->m->normals()[i] - normalsBefore[i]) > 0.05f;
  EXPECT_GT(tilted, 0);
}

TEST_F(Cleanup, DestroyingADentedObjectUndoesTheDents) {
  dent->onCollisionEnter(hit(0.5f, 10));
  Ref<Mesh> own = dent->m;
  engine.scene()->destroy(*wall);
  engine.runFrame(kFrame);
  ASSERT_TRUE(own);
  for (const vec3& v : own->vertices()) EXPECT_EQ(v.y, 0);
}

}  // namespace
}  // namespace tr::test
