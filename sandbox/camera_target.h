#pragma once
// Chase rig: each physics step it looks at the target and closes in on the offset point behind
// it at a rate, so it trails the car smoothly.

#include "sandbox/camera_class.h"

namespace tr {

class CameraTarget final : public Behaviour<CameraTarget, CameraClass> {
 public:
  float speed = 0;  // blend rate per second; 5 closes most of the gap in half a second

  void SetPosition() override;
  void fixedUpdate() override;
};

}  // namespace tr
