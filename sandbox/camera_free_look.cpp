/*
 * Moves the rig onto its target each physics step, then turns it by the mouse, so the camera
 * swings round as a child of the rig. The camera's depth is written at start, after a scroll and
 * on a ground hit.
 */
#include "sandbox/camera_free_look.h"

#include "platform/core/camera.h"
#include "platform/core/engine.h"

namespace tr {

void CameraFreeLook::start() {
  if (Camera* camera = gameObject().getComponentInChildren<Camera>(true))
    cameraGO = &camera->gameObject();
  // Applies the initial depth in place of the one set in the scene.
  UpdateScroll();
}

void CameraFreeLook::UpdateScroll() {
  GameObject* camera = cameraGO.get();
  if (!camera) return;
  Transform& t = camera->transform();
  const vec3 p = t.localPosition();
  t.setLocalPosition(vec3(p.x, p.y, cameraDistance));
}

void CameraFreeLook::fixedUpdate() {
  Transform& self = transform();
  if (Transform* t = target.get()) self.setPosition(t->position());

  Input& in = input();
  if (in.key(Key::LeftControl)) {
    in.setCursorLocked(false);
    in.setCursorVisible(true);
    // The follow above has already run, so the rig keeps up with the target while the view stands
    // still.
    return;
  }
  in.setCursorLocked(true);
  in.setCursorVisible(false);

  quat rotation = self.rotation();
  rotation = rotation * angleAxis(in.axis("Mouse X") * sensitivity, kUp);
  rotation = rotation * angleAxis(in.axis("Mouse Y") * sensitivity, vec3(-1, 0, 0));
  const vec3 euler = toEuler(rotation);
  // Yaw and pitch turns about local axes build up roll, so the rotation is rebuilt without it.
  self.setRotation(fromEuler(vec3(euler.x, euler.y, 0)));  // no roll

  if (const float scroll = in.axis("Mouse ScrollWheel"); scroll != 0) {
    cameraDistance += scroll;
    UpdateScroll();
  }

  GameObject* camera = cameraGO.get();
  if (!camera) return;
  Transform& cam = camera->transform();
  // A hit distance is never negative, so with the usual negative depth every hit pulls the
  // camera in; it goes back out at the next scroll.
  if (scene().system<PhysicsWorld>().lineCast(self.position(), cam.position(),
                                              layerMask({"Ground"}), rayHit) &&
      rayHit.distance > cameraDistance) {
    cam.setPosition(rayHit.point);
    // Centres the camera again and moves it 0.1 along local depth: a hit at -3 leaves it at -2.9.
    cam.setLocalPosition(vec3(0, 0, cam.localPosition().z + 0.1f));
  }
}

void CameraFreeLook::onDisable() {
  input().setCursorLocked(false);
  input().setCursorVisible(true);
}

}  // namespace tr
