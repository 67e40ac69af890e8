#pragma once
// Orbit rig: sits on the target, turns with the mouse, and pulls its camera in front of any
// ground between the pivot and the camera. Holding left Control frees the cursor and the view.

#include "platform/physics/physics_world.h"
#include "sandbox/camera_class.h"

namespace tr {

class CameraFreeLook final : public Behaviour<CameraFreeLook, CameraClass> {
 public:
  float sensitivity = 1;      // degrees per unit of mouse axis per physics step
  float cameraDistance = -5;  // local depth of the camera (negative: behind the pivot)
  Ref<GameObject> cameraGO;   // the first camera in the rig, found before the first frame
  RaycastHit rayHit;          // the last ground test

  // The camera back to cameraDistance along the rig's depth.
  void UpdateScroll();

  void start() override;
  void fixedUpdate() override;
  void onDisable() override;
};

}  // namespace tr
