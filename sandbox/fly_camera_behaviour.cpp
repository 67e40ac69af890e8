/*
 * Keeps the look angles in two fields and rebuilds the rotation from them each frame, then moves
 * along the axes that rotation gives. Input is scaled by the frame time, so speed does not depend
 * on frame rate.
 */
#include "sandbox/fly_camera_behaviour.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace tr {

void FlyCameraBehaviour::start() { input().setCursorLocked(true); }

void FlyCameraBehaviour::onDisable() {
  input().setCursorLocked(false);
  input().setCursorVisible(true);
}

void FlyCameraBehaviour::update() {
  const Input& in = input();
  const float d = time().deltaTime;
  rotationX += in.axis("Mouse X") * cameraSensitivity * d;
  // The clamp stops the view at straight up and straight down.
  rotationY = std::clamp(rotationY + in.axis("Mouse Y") * cameraSensitivity * d, -90.f, 90.f);

  Transform& t = transform();
  t.setLocalRotation(angleAxis(rotationX, kUp));
  // Pitch turns about the already yawed right axis, so no roll builds up.
  t.setLocalRotation(t.localRotation() * angleAxis(rotationY, vec3(-1, 0, 0)));

  float speed = normalMoveSpeed;
  if (in.key(Key::LeftShift) || in.key(Key::RightShift)) speed *= fastMoveFactor;
  else if (in.key(Key::LeftControl) || in.key(Key::RightControl)) speed *= slowMoveFactor;

  t.setPosition(t.position() + t.forward() * speed * in.axis("Vertical") * d);
  t.setPosition(t.position() + t.right() * speed * in.axis("Horizontal") * d);
  if (in.key(Key::Q)) t.setPosition(t.position() + t.up() * climbSpeed * d);
  if (in.key(Key::E)) t.setPosition(t.position() - t.up() * climbSpeed * d);

  if (in.keyDown(Key::End)) input().setCursorLocked(!in.cursorLocked());
}

}  // namespace tr
