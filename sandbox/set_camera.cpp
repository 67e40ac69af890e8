#include "sandbox/set_camera.h"

#include "platform/core/engine.h"
#include "sandbox/camera_class.h"

namespace tr {

namespace {
// The next index, wrapping to 0 at `count`.
int nextIndex(int current, size_t count) {
  return current + 1 >= static_cast<int>(count) ? 0 : current + 1;
}
}  // namespace

void SetCamera::awake() {
  // The counters keep their scene values; rig 0 and car 0 are shown first regardless.
  SetCurrentCamera(0);
  SetCurrentCar(0);
}

void SetCamera::update() {
  Input& in = input();
  if (in.keyDown(Key::F1))
    if (GameObject* panel = ui.get()) panel->setActive(!panel->activeInHierarchy());
  if (in.keyDown(Key::V)) {
    currentCamera = nextIndex(currentCamera, cameras.size());
    SetCurrentCamera(currentCamera);
  }
  if (in.keyDown(Key::C)) {
    currentCar = nextIndex(currentCar, cars.size());
    SetCurrentCar(currentCar);
  }
}

void SetCamera::SetCurrentCamera(int _currentCamera) {
  for (size_t i = 0; i < cameras.size(); ++i)
    if (GameObject* rig = cameras[i].get()) rig->setActive(static_cast<int>(i) == _currentCamera);
}

void SetCamera::SetCurrentCar(int _currentCar) {
  if (CarInputController* previous = carController.get()) {
    previous->StopEngine();
    previous->carInFocus = false;
  }
  if (_currentCar < 0 || _currentCar >= static_cast<int>(cars.size())) return;
  GameObject* car = cars[static_cast<size_t>(_currentCar)].get();
  if (!car) return;
  for (const Ref<GameObject>& rig : cameras) {
    CameraClass* camera = rig ? rig->getComponent<CameraClass>() : nullptr;
    if (!camera) continue;  // a rig of its own kind (the fly camera) follows no car
    camera->target = &car->transform();
    camera->SetPosition();
  }
  carController = car->getComponent<CarInputController>();
  transform().setPosition(car->transform().position());
  if (carController) carController->carInFocus = true;
}

}  // namespace tr
