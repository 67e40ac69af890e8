#pragma once
// One wheel of a sandbox car: the physics wheel, its visible model and its share of steering
// and engine power.

#include "platform/core/game_object.h"
#include "platform/physics/wheel_collider.h"

namespace tr {

struct Wheels {
  Ref<WheelCollider> wheelCollider;  // empty: the entry is skipped entirely
  Ref<GameObject> wheelObject;       // the visible model, moved onto the wheel's pose
  float angleTurningWheel = 0;       // degrees at full horizontal input; 0 for fixed wheels
  float percentMotorPower = 0;       // share of engine power, 0..100
  float wheelPower = 0;              // computed each physics step
};

}  // namespace tr
