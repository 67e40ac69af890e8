#pragma once
// Where a directional light's shadow map lies and which casters it needs: the renderer and the
// renderer's probe benchmark place and fill it alike, so their comparison is fair.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/math.h"
#include "platform/render/frustum.h"

namespace tr {

// The light's box: a square `radius` on each side of a point ahead of the camera, seen down the
// light, `depth` deep on either side of it.
struct ShadowBox {
  mat4 lightViewProj{1};
  float radius = 0;
  float depth = 0;

  // `range`: world units ahead of the camera to cover; `mapSize`: the map's texels per side.
  ShadowBox(vec3 camPos, vec3 camForward, vec3 towardLight, float range, int mapSize) {
    range = std::max(range, 1.f);
    radius = range * 0.6f;
    depth = radius * 4;
    const vec3 centre = camPos + camForward * (range * 0.45f);
    const vec3 up = std::fabs(towardLight.y) > 0.99f ? kForward : kUp;
    const mat4 lightView = glm::lookAtLH(vec3(0), -towardLight, up);
    // The centre snapped to whole texels, so the shadows do not shimmer as the camera moves.
    vec3 ls = vec3(lightView * vec4(centre, 1));
    const float texel = 2 * radius / float(std::max(mapSize, 1));
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    lightViewProj = glm::orthoLH_NO(ls.x - radius, ls.x + radius, ls.y - radius, ls.y + radius,
                                    ls.z - depth, ls.z + depth) *
                    lightView;
  }
};

// The box around what is in view: where a shadow can fall that shows.
struct ShadowReceivers {
  vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
  // A mesh in view, by its world box's centre and half size.
  void add(vec3 centre, vec3 halfSize) {
    lo = glm::min(lo, centre - halfSize);
    hi = glm::max(hi, centre + halfSize);
  }
};

// Which casters the map needs: those in the light's box that are in view, or whose shadow,
// swept away from the light across the box, reaches into view within the receivers' box.
class ShadowCasters {
 public:
  ShadowCasters(const ShadowBox& box, const mat4& viewProj, vec3 towardLight,
                const ShadowReceivers& receivers)
      : light_(box.lightViewProj),
        view_(viewProj),
        sweep_(-towardLight * (2 * box.depth)),
        lo_(receivers.lo),
        hi_(receivers.hi) {}

  // A caster's bounding sphere in the world, and whether it is in view itself.
  bool needed(vec3 centre, float radius, bool inView) const {
    if (!light_.visible(centre, radius)) return false;
    return inView || shadowInView(centre, radius);
  }

 private:
  bool shadowInView(vec3 c, float r) const {
    float t0 = 0, t1 = 1;  // the part of the sweep inside the receivers' box, grown by r
    for (int k = 0; k < 3; ++k) {
      const float lo = lo_[k] - r, hi = hi_[k] + r;
      if (std::fabs(sweep_[k]) < 1e-6f) {
        if (c[k] < lo || c[k] > hi) return false;
        continue;
      }
      float a = (lo - c[k]) / sweep_[k], b = (hi - c[k]) / sweep_[k];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    return view_.sweptVisible(c + sweep_ * t0, c + sweep_ * t1, r);
  }

  Frustum light_, view_;
  vec3 sweep_, lo_, hi_;
};

}  // namespace tr
