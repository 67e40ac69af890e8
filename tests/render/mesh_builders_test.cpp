/*
 * Checks that shapes from MeshBuilder have their faces and normals on the right side, and the
 * expected counts, colours and bounds. Convex shapes share one parameterised test that measures
 * against a centre given with each shape; the plane, quad and torus have tests of their own
 * because that measure does not fit them. The last tests cover merging, tinting and appending
 * meshes. The checks read the builder's arrays directly, or a Mesh built into a local Assets, so
 * no GL context is needed.
 */
#include "platform/render/mesh_builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tr::test {
namespace {

// One row of the table below. The centre must lie inside the finished shape, after its placement
// is applied, or the outward checks mean nothing.
struct ShapeCase {
  std::string name;
  std::function<void(MeshBuilder&)> build;
  vec3 centre;  // every surface point sees its outside away from here (convex shapes)
};

// Winding and normals together: each triangle's cross(b - a, c - a) and each vertex normal point
// away from the shape's centre, which is what culling and lighting rely on.
class ConvexShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ConvexShapes, FacesAndNormalsPointOutward) {
  MeshBuilder b;
  GetParam().build(b);
  ASSERT_FALSE(b.empty());
  // The arrays run in parallel: a shape that adds a vertex without its normal or uv stops here,
  // before the loop below indexes normals by vertex.
  ASSERT_EQ(b.vertices.size(), b.normals.size());
  ASSERT_EQ(b.vertices.size(), b.uvs.size());
  const vec3 c = GetParam().centre;
  int checked = 0;
  for (size_t t = 0; t + 2 < b.indices.size(); t += 3) {
    vec3 p0 = b.vertices[b.indices[t]], p1 = b.vertices[b.indices[t + 1]],
         p2 = b.vertices[b.indices[t + 2]];
    vec3 face = glm::cross(p1 - p0, p2 - p0);
    if (glm::length(face) < 1e-7f) continue;  // the pole of a sphere
    vec3 centroid = (p0 + p1 + p2) / 3.f;
    EXPECT_GT(glm::dot(face, centroid - c), 0) << GetParam().name << " triangle " << t / 3;
    ++checked;
  }
  // Fails a shape whose triangles were all skipped as degenerate, which would otherwise pass
  // unchecked.
  EXPECT_GT(checked, 0);
  for (size_t i = 0; i < b.vertices.size(); ++i) {
    EXPECT_NEAR(glm::length(b.normals[i]), 1, 1e-4f);
    EXPECT_GE(glm::dot(b.normals[i], b.vertices[i] - c), -1e-4f)
        << GetParam().name << " vertex " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builders, ConvexShapes,
    ::testing::Values(
        ShapeCase{"box",
                  [](MeshBuilder& b) {
                    b.box({2, 1, 0.5f});
                  },
                  vec3(0)},
        ShapeCase{"rounded",
                  [](MeshBuilder& b) {
                    b.roundedBox({2, 1, 1}, 0.2f, 3);
                  },
                  vec3(0)},
        ShapeCase{"cylinder", [](MeshBuilder& b) { b.cylinder(0.5f, 2, 16); }, vec3(0)},
        ShapeCase{"cone", [](MeshBuilder& b) { b.cone(0.5f, 1, 16); }, vec3(0, -0.25f, 0)},
        ShapeCase{"sphere", [](MeshBuilder& b) { b.sphere(1, 12, 8); }, vec3(0)},
        ShapeCase{"capsule", [](MeshBuilder& b) { b.capsule(0.3f, 2, 12, 6); }, vec3(0)},
        ShapeCase{"placed",
                  [](MeshBuilder& b) {
                    b.box(vec3(1), place({3, 0, 0}, angleAxis(30, kUp)));
                  },
                  vec3(3, 0, 0)},
        ShapeCase{"mirrored",
                  [](MeshBuilder& b) {
                    // A scale of -1 on one axis turns the winding over, so the faces pass only if
                    // the builder turns it back.
                    b.sphere(1, 12, 8, place({0, 2, 0}, quat(1, 0, 0, 0), {-1, 1, 1}));
                  },
                  vec3(0, 2, 0)},
        ShapeCase{"appended mirror",
                  [](MeshBuilder& b) {
                    MeshBuilder part;
                    part.cylinder(0.5f, 1, 12);
                    // A y scale of -2 mirrors and stretches at once: a normal along y merely
                    // multiplied by it would be 2 long and fail the unit length check.
                    b.append(part, place({0, 0, 5}, quat(1, 0, 0, 0), {1, -2, 1}));
                  },
                  vec3(0, 0, 5)}),
    [](const auto& testCase) {
      std::string n = testCase.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(MeshBuilder, PlaneAndQuadFaceTheirDocumentedSides) {
  MeshBuilder plane, quad;
  plane.plane({4, 2}, 3);
  quad.quad({1, 1});
  // Adds up the triangles' cross products, so larger triangles weigh more and triangles facing
  // opposite ways cancel out.
  auto facing = [](const MeshBuilder& b) {
    vec3 sum(0);
    for (size_t t = 0; t + 2 < b.indices.size(); t += 3)
      sum += glm::cross(b.vertices[b.indices[t + 1]] - b.vertices[b.indices[t]],
                        b.vertices[b.indices[t + 2]] - b.vertices[b.indices[t]]);
    return glm::normalize(sum);
  };
  EXPECT_NEAR(facing(plane).y, 1, 1e-5f);
  EXPECT_NEAR(facing(quad).z, -1, 1e-5f);  // towards a camera looking along +z
  // Three segments a side need 4 x 4 = 16 grid points.
  EXPECT_EQ(plane.vertices.size(), 16u);
}

TEST(MeshBuilder, TorusNormalsLeaveTheTube) {
  MeshBuilder b;
  b.torus(2, 0.5f, 16, 8);
  for (size_t i = 0; i < b.vertices.size(); ++i) {
    vec3 p = b.vertices[i];
    // The nearest point on the circle of radius 2 that runs through the middle of the tube.
    // Normals are measured from there, not from the torus's centre, because those on the inner
    // side point towards that centre.
    vec3 ring = glm::normalize(vec3(p.x, 0, p.z)) * 2.f;
    EXPECT_NEAR(glm::length(p - ring), 0.5f, 1e-4f);
    EXPECT_GT(glm::dot(b.normals[i], p - ring), 0.49f);
  }
}

TEST(MeshBuilder, MergedShapesKeepColoursAndBounds) {
  Assets assets;
  MeshBuilder b;
  b.box({1, 1, 1}).box({0.5f, 0.5f, 0.5f}, place({0, 2, 0}), {1, 0, 0, 1});
  Mesh& m = b.build(assets, "Figure");
  // Each box has 6 faces of 4 vertices and 6 indices: 24 + 24 = 48 vertices, 36 + 36 = 72 indices.
  // The upper box ends at 2 + 0.25 = 2.25.
  EXPECT_EQ(m.vertices().size(), 48u);
  EXPECT_EQ(m.indices().size(), 72u);
  ASSERT_EQ(m.colors().size(), 48u);
  EXPECT_EQ(m.colors().front(), vec4(1));
  EXPECT_EQ(m.colors().back(), vec4(1, 0, 0, 1));
  EXPECT_NEAR(m.bounds().min().y, -0.5f, 1e-5f);
  EXPECT_NEAR(m.bounds().max().y, 2.25f, 1e-5f);

  // White-only shapes store no colours; appending a mesh tints it.
  Mesh& plain = makeBoxMesh(assets, "Plain");
  EXPECT_TRUE(plain.colors().empty());
  MeshBuilder tinted;
  tinted.append(plain, mat4(1), {0, 1, 0, 1});
  EXPECT_EQ(tinted.colors[5], vec4(0, 1, 0, 1));
}

TEST(MeshBuilder, AppendSkipsTrianglesWithIndicesPastTheVertices) {
  Mesh bad;
  bad.setVertices({vec3(0), vec3(1, 0, 0), vec3(0, 1, 0)});
  // Index 9 is past the 3 vertices, so the second triangle is dropped whole and the first one's 3
  // indices remain.
  bad.setIndices({0, 1, 2, 0, 1, 9});
  MeshBuilder b;
  b.append(bad);
  EXPECT_EQ(b.indices.size(), 3u);
}

}  // namespace
}  // namespace tr::test
