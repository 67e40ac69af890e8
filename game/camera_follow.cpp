/*
 * Places the camera at the followed target minus an offset measured once in start().
 */
#include "game/camera_follow.h"

#include "platform/core/transform.h"

namespace tr {

void CameraFollowToObject::awake() { Instance = this; }

void CameraFollowToObject::start() {
  if (PlayerCharacter && MainCamera)
    Distance_CarAndCamera = PlayerCharacter->position() - MainCamera->position();
}

void CameraFollowToObject::update() {
  Transform* target = DoFollowPlayer ? PlayerCharacter.get() : ThrowableObject.get();
  if (!target || !MainCamera) return;
  // With the runner at z 10 and the camera at 4, the offset is 6; a target at 30 puts the camera
  // at 24.
  MainCamera->setPosition(target->position() - Distance_CarAndCamera);
}

}  // namespace tr
