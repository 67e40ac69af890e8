#pragma once
// Mesh data: positions, normals, UVs and triangle indices, with bounds. Meshes are assets;
// renderers and mesh colliders refer to them. `version` grows on every change so back-ends know
// when to upload or rebuild.

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

struct Bounds {
  vec3 center{0};
  vec3 extents{0};  // half size
  vec3 min() const { return center - extents; }
  vec3 max() const { return center + extents; }
  vec3 size() const { return extents * 2.f; }
};

class Mesh final : public Object {
 public:
  const std::vector<vec3>& vertices() const { return vertices_; }
  const std::vector<vec3>& normals() const { return normals_; }
  const std::vector<vec2>& uvs() const { return uvs_; }
  const std::vector<vec4>& colors() const { return colors_; }  // optional per-vertex tint
  const std::vector<uint32_t>& indices() const { return indices_; }
  const Bounds& bounds() const { return bounds_; }
  uint64_t version() const { return version_; }
  // Grows only when the triangles change (setIndices, clear): a change of points alone keeps it.
  uint64_t indicesVersion() const { return indicesVersion_; }

  void setVertices(std::vector<vec3> v);
  void setNormals(std::vector<vec3> n);
  void setUVs(std::vector<vec2> uv);
  void setColors(std::vector<vec4> c);
  void setIndices(std::vector<uint32_t> i);
  void recalculateNormals();  // smooth normals from the triangles
  void recalculateBounds();
  void clear();

 private:
  std::vector<vec3> vertices_, normals_;
  std::vector<vec2> uvs_;
  std::vector<vec4> colors_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  uint64_t version_ = 1;
  uint64_t indicesVersion_ = 1;
};

}  // namespace tr
