/*
 * Turns a camera's settings and transform into view and projection matrices, and converts points
 * between world, viewport and pixel space. Projection and unprojection both take their vertical
 * extent from verticalFieldOfView or verticalOrthographicSize, so the widening for narrow screens
 * holds in both directions. Nothing is cached: each conversion works from the current screen size
 * and transform.
 */
#include "platform/core/camera.h"

#include "platform/core/engine.h"

namespace tr {

vec2 Camera::screenSize() const { return engine().screenSize(); }

float Camera::aspect() const {
  vec2 s = screenSize();
  return s.y > 0 ? s.x / s.y : 1.f;
}

namespace {
// How much taller the view must be than asked, so that its width is that of `keep` aspect.
float widthKeepingStretch(float keep, float aspect) {
  // With keep 0.5625 and a screen of aspect 0.45 the view becomes 1.25 times as tall; at 0.5625 or
  // wider it stays as asked.
  return keep > 0 && aspect > 0 && aspect < keep ? keep / aspect : 1.f;
}
}  // namespace

float Camera::verticalFieldOfView() const {
  const float stretch = widthKeepingStretch(keepWidthBelowAspect, aspect());
  if (stretch == 1.f) return fieldOfView;
  // The height seen grows with the tangent of the half angle, not with the angle, so the stretch
  // goes there: 60 degrees stretched by 1.25 gives about 71.6, not 75.
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f) * stretch;
  return glm::degrees(2.f * std::atan(tanHalf));
}

float Camera::verticalOrthographicSize() const {
  return orthographicSize * widthKeepingStretch(keepWidthBelowAspect, aspect());
}

mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // The transform's scale is left out, so a scaled object does not distort the view.
  mat4 world = glm::translate(mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = verticalOrthographicSize(), w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(verticalFieldOfView()), aspect(), nearClip, farClip);
}

vec3 Camera::worldToScreenPoint(vec3 world) const {
  vec4 view = viewMatrix() * vec4(world, 1);
  vec4 clip = projectionMatrix() * view;
  vec2 s = screenSize();
  // In perspective, w is 0 for a point in the camera's own plane, which has no place on screen.
  // Points behind it give mirrored x and y, so callers must look at the sign of z.
  if (clip.w == 0) return {0, 0, view.z};
  vec3 ndc = vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * s.x, (ndc.y * 0.5f + 0.5f) * s.y, view.z};
}

vec3 Camera::screenToViewportPoint(vec3 p) const {
  vec2 s = screenSize();
  return {s.x > 0 ? p.x / s.x : 0, s.y > 0 ? p.y / s.y : 0, p.z};
}

vec3 Camera::viewportToScreenPoint(vec3 p) const {
  vec2 s = screenSize();
  return {p.x * s.x, p.y * s.y, p.z};
}

vec3 Camera::screenToWorldPoint(vec3 p) const {
  vec2 s = screenSize();
  vec2 ndc{s.x > 0 ? p.x / s.x * 2 - 1 : 0, s.y > 0 ? p.y / s.y * 2 - 1 : 0};
  vec3 view;
  if (orthographic) {
    const float h = verticalOrthographicSize();
    view = {ndc.x * h * aspect(), ndc.y * h, p.z};
  } else {
    float tanHalf = std::tan(glm::radians(verticalFieldOfView()) * 0.5f);
    // At distance z the half height in view is tanHalf * z: 5.77 units at 60 degrees and distance
    // 10.
    view = {ndc.x * tanHalf * aspect() * p.z, ndc.y * tanHalf * p.z, p.z};
  }
  return vec3(glm::inverse(viewMatrix()) * vec4(view, 1));
}

}  // namespace tr
