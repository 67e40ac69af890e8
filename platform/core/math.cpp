/*
 * Converts between unit quaternions and degree angles or directions, with fallbacks where an input
 * gives no usable axis.
 */
#include "platform/core/math.h"

#include <cmath>

namespace tr {

quat angleAxis(float degrees, vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

quat fromEuler(vec3 d) {
  return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

vec3 toEuler(quat q) {
  // Inverse of fromEuler (y * x * z order).
  mat4 m = glm::mat4_cast(glm::normalize(q));
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin would return NaN.
  sx = std::fmax(-1.f, std::fmin(1.f, sx));
  float x = std::asin(sx), y, z;
  // Yaw and roll are both read from terms scaled by the cosine of pitch, which vanish near 90
  // degrees.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // looking straight up or down: fold roll into yaw
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  // Angles come out from 0 up to 360, so a pitch of -30 reads 330.
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.f : deg; };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

quat fromToRotation(vec3 from, vec3 to) {
  if (glm::length(from) < 1e-12f || glm::length(to) < 1e-12f) return quat(1, 0, 0, 0);
  return glm::rotation(glm::normalize(from), glm::normalize(to));
}

quat lookRotation(vec3 direction, vec3 up) {
  if (glm::length(direction) < 1e-12f) return quat(1, 0, 0, 0);
  vec3 f = glm::normalize(direction);
  vec3 r = glm::cross(up, f);
  // When up is parallel to the direction their cross product vanishes, so z stands in, then x if
  // the direction lies along z too.
  if (glm::length(r) < 1e-6f) r = glm::cross(vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = vec3(1, 0, 0);
  r = glm::normalize(r);
  vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace tr
