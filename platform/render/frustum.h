#pragma once
// Planes of a view volume, for culling meshes by their bounding spheres: the renderer and the
// renderer's probe benchmark cull alike, so their comparison is fair.

#include <algorithm>

#include "platform/core/math.h"

namespace tr {

struct Frustum {
  vec4 planes[6];
  explicit Frustum(const mat4& m) {
    const mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (vec4& p : planes) p /= std::max(glm::length(vec3(p)), 1e-12f);
  }
  bool visible(vec3 c, float r) const {
    for (const vec4& p : planes)
      if (glm::dot(vec3(p), c) + p.w < -r) return false;
    return true;
  }
  // Whether a sphere moved from `a` to `b` may touch the volume: outside only when both ends
  // are outside one plane (a conservative test for the capsule between them).
  bool sweptVisible(vec3 a, vec3 b, float r) const {
    for (const vec4& p : planes)
      if (glm::dot(vec3(p), a) + p.w < -r && glm::dot(vec3(p), b) + p.w < -r) return false;
    return true;
  }
};

}  // namespace tr
