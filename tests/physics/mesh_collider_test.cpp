#include <gtest/gtest.h>

#include "platform/geometry/mesh.h"
#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

Mesh& floorMesh(Engine& e, float half) {
  Mesh& m = e.assets().create<Mesh>("floor");
  m.setVertices({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}});
  m.setIndices({0, 1, 2, 0, 2, 3});
  return m;
}

// A unit cube with a few points inside it, as a modelled mesh may have.
Mesh& cubeMesh(Engine& e) {
  Mesh& m = e.assets().create<Mesh>("cube");
  std::vector<vec3> v;
  v.reserve(10);
  for (int i = 0; i < 8; ++i) v.push_back(vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
  v.push_back(vec3(0));
  v.push_back(vec3(0.1f, 0.2f, -0.3f));
  m.setVertices(v);
  m.setIndices({0, 1, 3, 0, 3, 2});  // the hull needs only the points
  return m;
}

TEST(MeshCollider, HullOnABodyRestsOnATriangleMeshFloor) {
  PhysicsScene ps([](Scene& s) {
    GameObject* ground = s.createObject("Ground");
    ground->addComponent<MeshCollider>()->sharedMesh = &floorMesh(s.engine(), 10);
    ground->addComponent<Recorder>();
    GameObject* box = s.createObject("Box");
    box->transform().setPosition(vec3(0, 2, 0));
    box->addComponent<MeshCollider>()->sharedMesh = &cubeMesh(s.engine());
    box->addComponent<Rigidbody>();
  });
  ps.steps(150);
  EXPECT_NEAR(ps.find("Box")->transform().position().y, 0.5f, 0.01f);
  // The static mesh's own object hears the hit (a dented floor must), naming its collider.
  auto* rec = ps.find("Ground")->getComponent<Recorder>();
  ASSERT_EQ(rec->hits.size(), 1u);
  EXPECT_EQ(rec->hits[0].contacts.at(0).thisCollider.get(), ps.find("Ground")->getComponent<MeshCollider>());
  EXPECT_GT(glm::length(rec->hits[0].impulse), 1.f);
}

TEST(MeshCollider, AssigningTheSameMeshAgainTakesUpItsNewVertices) {
  PhysicsScene ps([](Scene& s) { s.createObject("Ground")->addComponent<MeshCollider>(); });
  Mesh& floor = floorMesh(ps.engine, 10);
  auto* mc = ps.find("Ground")->getComponent<MeshCollider>();
  mc->setMesh(&floor);
  RaycastHit hit;
  ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-5f);

  std::vector<vec3> raised = floor.vertices();
  for (vec3& v : raised) v.y += 1;
  floor.setVertices(raised);
  ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-5f);  // not until the collider is given the mesh again
  mc->setMesh(&floor);
  ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
  EXPECT_NEAR(hit.point.y, 1.f, 1e-5f);

  // A damaged mesh (indices past the end) loses those triangles and nothing else.
  floor.setIndices({0, 1, 2, 0, 2, 99});
  mc->setMesh(&floor);
  EXPECT_TRUE(ps.world().lineCast(vec3(-1, 5, 1), vec3(-1, -5, 1), Layers::kAll, hit));
  EXPECT_FALSE(ps.world().lineCast(vec3(1, 5, -1), vec3(1, -5, -1), Layers::kAll, hit));
  ps.steps(2);
}

}  // namespace
}  // namespace tr::test
