#pragma once
// A free-flying camera: the mouse turns it, the movement axes fly it along its own axes, Q and
// E climb and sink, Shift speeds up and Control slows down, End toggles the cursor lock.

#include "platform/core/component.h"

namespace tr {

class FlyCameraBehaviour final : public Behaviour<FlyCameraBehaviour> {
 public:
  float cameraSensitivity = 90;  // degrees per second per unit of mouse axis
  float climbSpeed = 4;          // m/s for Q and E
  float normalMoveSpeed = 10;    // m/s for the movement axes
  float slowMoveFactor = 0.25f;  // while Control is held
  float fastMoveFactor = 3;      // while Shift is held (wins over Control)
  float rotationX = 0;           // accumulated yaw, degrees
  float rotationY = 0;           // accumulated pitch, degrees, -90..90

  void start() override;
  void update() override;
  // Leaving the fly camera frees the cursor, so the on-screen pads can be clicked again.
  void onDisable() override;
};

}  // namespace tr
