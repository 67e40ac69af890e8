#pragma once
// Base of the sandbox camera rigs: an offset, the car followed (set by the switcher) and the
// chase rig's aiming reference.

#include "platform/core/component.h"

namespace tr {

class CameraClass : public Component {
 public:
  vec3 _position{0};      // offset; for the chase rig, in the target's local space
  Ref<Transform> target;  // set by the switcher
  Ref<Transform> cameraRotate;

  // Places the rig at once for a new target.
  virtual void SetPosition() {}
};

}  // namespace tr
