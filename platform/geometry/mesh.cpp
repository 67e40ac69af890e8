/*
 * Takes over mesh arrays by move and derives smooth normals and an axis-aligned box from them.
 * Setters raise the version but leave existing normals and bounds as they were, so the recalculate
 * methods belong after the new points and triangles are in.
 */
#include "platform/geometry/mesh.h"

namespace tr {

void Mesh::setVertices(std::vector<vec3> v) {
  vertices_ = std::move(v);
  ++version_;
}

void Mesh::setNormals(std::vector<vec3> n) {
  normals_ = std::move(n);
  ++version_;
}

void Mesh::setUVs(std::vector<vec2> uv) {
  uvs_ = std::move(uv);
  ++version_;
}

void Mesh::setColors(std::vector<vec4> c) {
  colors_ = std::move(c);
  ++version_;
}

void Mesh::setIndices(std::vector<uint32_t> i) {
  indices_ = std::move(i);
  ++version_;
  ++indicesVersion_;
}

void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  bounds_ = {};
  ++version_;
  ++indicesVersion_;
}

void Mesh::recalculateNormals() {
  normals_.assign(vertices_.size(), vec3(0));
  // Testing t + 2 keeps an empty list from wrapping the unsigned count and drops a trailing
  // partial triangle: with 7 indices, t takes 0 and 3.
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
    // Area-weighted face normal; winding is clockwise seen from the front (x right, y up, z in).
    vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (vec3& n : normals_) {
    float len = glm::length(n);
    // A point in no triangle, or whose face normals cancel out, has no direction to scale, so it
    // gets straight up.
    n = len > 1e-12f ? n / len : vec3(0, 1, 0);
  }
  ++version_;
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  vec3 lo = vertices_[0], hi = vertices_[0];
  for (const vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
  ++version_;
}

}  // namespace tr
