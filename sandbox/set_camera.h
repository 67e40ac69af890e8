#pragma once
// The sandbox's keyboard switcher: V cycles the camera rigs, C cycles the car in focus (stopping
// the engine of the car that loses it), F1 shows or hides the help panel.

#include <vector>

#include "platform/core/game_object.h"
#include "sandbox/car_input_controller.h"

namespace tr {

class SetCamera final : public Behaviour<SetCamera> {
 public:
  std::vector<Ref<GameObject>> cameras;  // rigs, each with a CameraClass component
  int currentCamera = 0;
  std::vector<Ref<GameObject>> cars;  // each with a CarInputController
  int currentCar = 0;
  Ref<GameObject> ui;                     // help panel; may be empty
  Ref<CarInputController> carController;  // the focused car's; empty until the first focus

  // Exactly the rig at that index is active afterwards.
  void SetCurrentCamera(int _currentCamera);
  void SetCurrentCar(int _currentCar);

  void awake() override;
  void update() override;
};

}  // namespace tr
