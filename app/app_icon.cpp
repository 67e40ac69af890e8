#include "app/app_icon.h"

#include <algorithm>
#include <cmath>

namespace tr {

namespace {

// Coverage of a shape from its signed distance in texels, for smooth edges at every size.
float cover(float distance, float texel) { return std::clamp(0.5f - distance / texel, 0.f, 1.f); }

float roundedBox(vec2 p, vec2 half, float r) {
  vec2 q = glm::abs(p) - half + vec2(r);
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

vec4 over(vec4 dst, vec4 src, float a) {
  a *= src.a;
  vec3 c = vec3(src) * a + vec3(dst) * dst.a * (1 - a);
  float outA = a + dst.a * (1 - a);
  return outA > 0 ? vec4(c / outA, outA) : vec4(0);
}

}  // namespace

Texture paintAppIcon(int size, IconShape shape) {
  Texture t(size, size, vec4(0));
  const bool fullBleed = shape == IconShape::FullBleed;
  // Full bleed, the picture shrinks about the middle so its farthest corner (the box's, 0.54
  // from the middle) stays inside the circle of radius 0.4 that every launcher's mask keeps.
  const float shrink = fullBleed ? 0.72f : 1.f;
  const float texel = 1.f / static_cast<float>(size) / shrink;
  const vec4 tileTop{1, 0.62f, 0.16f, 1}, tileBottom{0.95f, 0.4f, 0.08f, 1};
  const vec4 white{1, 1, 1, 1}, box{0.15f, 0.45f, 0.95f, 1}, boxEdge{0.05f, 0.16f, 0.42f, 1};
  t.generate([&](float u, float v) {
    vec2 p = (vec2(u, v) - vec2(0.5f)) / shrink + vec2(0.5f);
    vec4 c(0);
    // The tile, with a margin as desktop icons have; or the whole square.
    if (fullBleed) c = glm::mix(tileBottom, tileTop, v);
    else
      c = over(c, glm::mix(tileBottom, tileTop, v),
               cover(roundedBox(p - vec2(0.5f), vec2(0.44f), 0.1f), texel));
    // The arc: dots from the bottom left rising to the right, smaller as they go.
    for (int i = 0; i < 5; ++i) {
      float s = static_cast<float>(i) / 4.f;
      vec2 at(0.2f + 0.42f * s, 0.2f + 0.5f * s - 0.28f * s * s);
      float r = 0.045f - 0.015f * s;
      if (size < 32 && i % 2 == 1) continue;  // small sizes: fewer, clearer dots
      c = over(c, white, cover(glm::length(p - at) - r, texel));
    }
    // The thrown box, tilted, at the top right.
    vec2 q = p - vec2(0.7f, 0.64f);
    const float a = 0.35f, ca = std::cos(a), sa = std::sin(a);
    q = vec2(ca * q.x + sa * q.y, -sa * q.x + ca * q.y);
    c = over(c, boxEdge, cover(roundedBox(q, vec2(0.15f), 0.035f), texel));
    c = over(c, box,
             cover(roundedBox(q, vec2(0.15f - std::max(0.03f, 1.5f * texel)), 0.025f), texel));
    // Its screen's glint.
    c = over(c, vec4(0.7f, 0.88f, 1, 1),
             cover(roundedBox(q - vec2(-0.04f, 0.04f), vec2(0.04f), 0.02f), texel));
    return c;
  });
  return t;
}

}  // namespace tr
