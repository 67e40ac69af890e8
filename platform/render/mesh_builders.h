#pragma once
// Shapes for the game's content, built on the CPU so headless scenes have the same meshes.
//
// A MeshBuilder gathers shapes, each placed by a transform and tinted by a vertex colour, and
// writes them into a Mesh: several boxes make a television or a runner figure in one draw.
// Every shape is centred on its local origin, has normals and UVs, and keeps the engine's
// winding: front faces are clockwise seen from outside (x right, y up, z forward), so
// cross(b - a, c - a) points out of the shape.
//
//   MeshBuilder b;
//   b.box({1, 0.7f, 0.2f}).box({0.1f, 0.3f, 0.1f}, place({0, -0.5f, 0}), {0.2f, 0.2f, 0.2f, 1});
//   Mesh& tv = b.build(scene.assets(), "Television");

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/geometry/mesh.h"

namespace tr {

// A placement for a shape inside a builder: translate, then rotate, then scale, like a transform.
mat4 place(vec3 position, quat rotation = quat(1, 0, 0, 0), vec3 scale = vec3(1));

class MeshBuilder {
 public:
  std::vector<vec3> vertices, normals;
  std::vector<vec2> uvs;
  std::vector<vec4> colors;
  std::vector<uint32_t> indices;

  // A box of `size` (full extents); each face maps the whole texture.
  MeshBuilder& box(vec3 size, const mat4& at = mat4(1), vec4 color = vec4(1));
  // A box whose edges are rounded with `radius`, `segments` steps per rounded edge.
  MeshBuilder& roundedBox(vec3 size, float radius, int segments = 3, const mat4& at = mat4(1),
                          vec4 color = vec4(1));
  // Along y, from -height/2 to +height/2; caps when `caps`.
  MeshBuilder& cylinder(float radius, float height, int segments = 24, bool caps = true,
                        const mat4& at = mat4(1), vec4 color = vec4(1));
  // Along y: base (capped) at -height/2, tip at +height/2.
  MeshBuilder& cone(float radius, float height, int segments = 24, const mat4& at = mat4(1),
                    vec4 color = vec4(1));
  MeshBuilder& sphere(float radius, int segments = 24, int rings = 16, const mat4& at = mat4(1),
                      vec4 color = vec4(1));
  // Along y, total height including both half-sphere ends.
  MeshBuilder& capsule(float radius, float height, int segments = 24, int rings = 8,
                       const mat4& at = mat4(1), vec4 color = vec4(1));
  // In the xz plane around y: `radius` to the tube's centre line, `tube` the tube's radius.
  MeshBuilder& torus(float radius, float tube, int segments = 32, int sides = 12,
                     const mat4& at = mat4(1), vec4 color = vec4(1));
  // In the xz plane facing up (+y), `size` along x and z, `cells` subdivisions per side; UVs
  // repeat `uvRepeat` times across.
  MeshBuilder& plane(vec2 size, int cells = 1, vec2 uvRepeat = vec2(1), const mat4& at = mat4(1),
                     vec4 color = vec4(1));
  // In the xy plane facing -z, towards a camera that looks along +z.
  MeshBuilder& quad(vec2 size, const mat4& at = mat4(1), vec4 color = vec4(1));
  // Another mesh's triangles, placed and tinted (its own vertex colours are multiplied in).
  MeshBuilder& append(const Mesh& mesh, const mat4& at = mat4(1), vec4 color = vec4(1));
  MeshBuilder& append(const MeshBuilder& other, const mat4& at = mat4(1), vec4 color = vec4(1));

  // One quad from four corners in clockwise order seen from the front (bottom-left, top-left,
  // top-right, bottom-right), flat-shaded; the building block of the shapes above.
  MeshBuilder& addQuad(vec3 bl, vec3 tl, vec3 tr, vec3 br, vec4 color = vec4(1));

  bool empty() const { return indices.empty(); }
  void clear();
  // Writes everything into `mesh` with its bounds; vertex colours only when some are not white.
  void writeTo(Mesh& mesh) const;
  // A new mesh asset holding this builder's shapes.
  Mesh& build(Assets& assets, std::string name) const;

 private:
  // Appends vertices transformed by `at` (normals by its inverse transpose).
  uint32_t vertex(const mat4& at, const glm::mat3& normalMatrix, vec3 p, vec3 n, vec2 uv,
                  vec4 color);
  template <class Gen>
  void grid(int columns, int rows, const mat4& at, vec4 color, Gen&& gen);
};

// One-shape meshes, for the common case.
Mesh& makeBoxMesh(Assets& assets, std::string name, vec3 size = vec3(1));
Mesh& makeSphereMesh(Assets& assets, std::string name, float radius = 0.5f);
Mesh& makeCylinderMesh(Assets& assets, std::string name, float radius = 0.5f, float height = 1);
Mesh& makePlaneMesh(Assets& assets, std::string name, vec2 size = vec2(10),
                    vec2 uvRepeat = vec2(1));
Mesh& makeQuadMesh(Assets& assets, std::string name, vec2 size = vec2(1));

}  // namespace tr
