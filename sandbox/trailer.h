#pragma once
// A towed trailer: while its truck runs and has focus, the wheel models follow the trailer's
// wheels, and a standing pushed wheel gets a nudge from the vertical axis so a parked trailer
// starts rolling with the truck.

#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "sandbox/car_input_controller.h"

namespace tr {

class Trailer final : public Behaviour<Trailer> {
 public:
  std::vector<Ref<WheelCollider>> wheelColliders;  // at least 2; [1] is the pushed wheel
  std::vector<Ref<GameObject>> wheelObjects;       // index-matched models
  Ref<GameObject> COM;  // its local position becomes the body's centre of mass
  Ref<CarInputController> truckController;
  Ref<Rigidbody> rb;

  void start() override;
  void fixedUpdate() override;

  static constexpr int kPushedWheel = 1;
};

}  // namespace tr
