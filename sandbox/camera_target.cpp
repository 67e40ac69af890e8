/*
 * Eases the rig towards a point fixed in the target's local space, so that point turns with the
 * target.
 */
#include "sandbox/camera_target.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace tr {

void CameraTarget::SetPosition() {
  transform().setLocalPosition(_position);
  if (Transform* t = target.get()) transform().lookAt(t->position());
}

void CameraTarget::fixedUpdate() {
  Transform* t = target.get();
  if (!t) return;
  Transform& self = transform();
  const vec3 wanted = t->transformPoint(_position);
  cameraRotate = &self;
  self.lookAt(t->position());
  // At speed 5 and a 0.02 s step this is 0.1; the clamp prevents overshoot.
  const float blend = std::clamp(time().fixedDeltaTime * speed, 0.f, 1.f);
  const vec3 position = self.position();
  self.setPosition(position + (wanted - position) * blend);
}

}  // namespace tr
