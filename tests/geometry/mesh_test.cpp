// Mesh data as the renderers and colliders read it: which changes a back-end must pick up (the
// versions), smooth normals from the triangles, and the bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry/mesh.h"
#include "tests/support/expect_near.h"

namespace tr::test {
namespace {

// One quad facing -z (clockwise seen from the front), as two triangles.
Mesh quad() {
  Mesh m;
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m.setIndices({0, 1, 2, 0, 2, 3});
  return m;
}

struct Change {
  const char* name;
  std::function<void(Mesh&)> apply;
  bool newTriangles;
};

TEST(Mesh, EveryChangeGrowsTheVersionAndOnlyNewTrianglesTheIndicesVersion) {
  const std::vector<Change> changes = {
      {"vertices",
       [](Mesh& m) {
         m.setVertices({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});
       },
       false},
      {"normals", [](Mesh& m) { m.setNormals(std::vector<vec3>(4, vec3(0, 0, -1))); }, false},
      {"uvs", [](Mesh& m) { m.setUVs(std::vector<vec2>(4, vec2(0.5f))); }, false},
      {"colours", [](Mesh& m) { m.setColors(std::vector<vec4>(4, vec4(1))); }, false},
      {"recalculated normals", [](Mesh& m) { m.recalculateNormals(); }, false},
      {"recalculated bounds", [](Mesh& m) { m.recalculateBounds(); }, false},
      {"indices",
       [](Mesh& m) {
         m.setIndices({0, 2, 1});
       },
       true},
      {"cleared", [](Mesh& m) { m.clear(); }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Mesh m = quad();
    const uint64_t version = m.version(), triangles = m.indicesVersion();
    c.apply(m);
    EXPECT_GT(m.version(), version);
    EXPECT_EQ(m.indicesVersion() > triangles, c.newTriangles);
  }
}

TEST(Mesh, SmoothNormalsAverageTheFacesAroundEachVertex) {
  Mesh flat = quad();
  flat.recalculateNormals();
  ASSERT_EQ(flat.normals().size(), 4u);
  for (const vec3& n : flat.normals()) expectNear(n, {0, 0, -1}, 1e-5f, "flat quad");

  // A roof: two faces meeting at a right angle along the ridge (vertices 1 and 2), each ridge
  // vertex in as much of one face as of the other.
  Mesh roof;
  roof.setVertices({{0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}});
  roof.setIndices({0, 1, 2, 0, 2, 3, 4, 5, 2, 4, 2, 1});
  roof.recalculateNormals();
  const float h = std::sqrt(0.5f);
  expectNear(roof.normals()[0], {0, h, -h}, 1e-5f, "front eave");
  expectNear(roof.normals()[4], {0, h, h}, 1e-5f, "back eave");
  expectNear(roof.normals()[1], {0, 1, 0}, 1e-5f, "ridge");
  expectNear(roof.normals()[2], {0, 1, 0}, 1e-5f, "ridge");
}

TEST(Mesh, NormalsSkipTrianglesPastTheVerticesAndPointUpWhereNoFaceIs) {
  Mesh m = quad();
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {5, 5, 5}});
  m.setIndices({0, 1, 2, 0, 2, 3, 2, 3, 9});  // the last triangle names a vertex that is not there
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 5u);
  expectNear(m.normals()[2], {0, 0, -1}, 1e-5f, "in the quad only");
  expectNear(m.normals()[4], {0, 1, 0}, 1e-5f, "in no triangle");
}

TEST(Mesh, BoundsHoldEveryVertexAndAClearedMeshHasNone) {
  Mesh m;
  m.setVertices({{-1, 2, 3}, {4, -2, 3}, {0, 0, -5}});
  m.recalculateBounds();
  expectNear(m.bounds().min(), {-1, -2, -5}, 1e-6f, "min");
  expectNear(m.bounds().max(), {4, 2, 3}, 1e-6f, "max");
  expectNear(m.bounds().center, {1.5f, 0, -1}, 1e-6f, "centre");

  m.setIndices({0, 1, 2});
  m.clear();
  EXPECT_TRUE(m.vertices().empty());
  EXPECT_TRUE(m.indices().empty());
  expectNear(m.bounds().size(), vec3(0), 1e-6f, "cleared");
  m.recalculateBounds();
  expectNear(m.bounds().size(), vec3(0), 1e-6f, "empty");
}

}  // namespace
}  // namespace tr::test
