#pragma once
// A camera looking along its transform's forward (+z). The main camera is the first active one
// on an object tagged "MainCamera". Screen positions are pixels with the origin at the bottom
// left; viewport positions run 0 to 1 across the screen.

#include "platform/core/component.h"

namespace tr {

class Camera final : public Behaviour<Camera> {
 public:
  float fieldOfView = 60;  // vertical, degrees
  // On screens narrower than this aspect (width / height) the vertical field of view (and the
  // orthographic size) grows so the view keeps the width it has at this aspect: what is framed
  // for one phone shape stays in view on a taller one. 0: the vertical field always holds.
  float keepWidthBelowAspect = 0;
  float nearClip = 0.3f;
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height, world units
  vec4 clearColor{0.19f, 0.3f, 0.47f, 1};

  vec2 screenSize() const;
  float aspect() const;
  // The vertical field of view in degrees (and the orthographic half height) in use on this
  // screen, after keepWidthBelowAspect.
  float verticalFieldOfView() const;
  float verticalOrthographicSize() const;
  mat4 viewMatrix() const;
  mat4 projectionMatrix() const;
  // x, y in screen pixels; z the distance in front of the camera, in world units.
  vec3 worldToScreenPoint(vec3 world) const;
  vec3 screenToViewportPoint(vec3 screen) const;
  vec3 viewportToScreenPoint(vec3 viewport) const;
  vec3 screenToWorldPoint(vec3 screen) const;  // z: distance in front of the camera
};

}  // namespace tr
