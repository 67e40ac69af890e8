/*
 * Records world poses once at start and restores them on request. Both actions work on the car the
 * switcher has in focus, and do nothing without one.
 */
#include "sandbox/sandbox_controls.h"

#include "platform/core/engine.h"

namespace tr {

void SandboxControls::start() {
  // Keeps a reference with each pose, so putBack() needs no link to the lists it came from.
  auto record = [this](Transform& t) { starts_.push_back({&t, t.position(), t.rotation()}); };
  if (SetCamera* sw = switcher.get())
    for (const Ref<GameObject>& car : sw->cars)
      if (car) record(car->transform());
  for (const Ref<Trailer>& t : trailers)
    if (t) record(t->transform());
}

void SandboxControls::update() {
  const Input& in = input();
  if (in.keyDown(startKey)) StartEngine();
  if (in.keyDown(resetKey)) ResetCar();
}

void SandboxControls::StartEngine() {
  SetCamera* sw = switcher.get();
  CarInputController* car = sw ? sw->carController.get() : nullptr;
  if (!car || car->engineWorking) return;
  // Still starting: the start clip plays on the car's source.
  if (AudioSource* a = car->audioSource.get())
    if (car->StartEngineClip && a->clip.get() == car->StartEngineClip.get() && a->isPlaying())
      return;
  car->StartEngine();
}

void SandboxControls::putBack(const Pose& p) {
  Transform* t = p.transform.get();
  if (!t) return;
  // The pose alone would leave the body moving at its old speed, so both velocities are cleared as
  // well.
  t->setPositionAndRotation(p.position, p.rotation);
  if (auto* body = t->getComponent<Rigidbody>()) {
    body->setVelocity(vec3(0));
    body->setAngularVelocity(vec3(0));
  }
}

void SandboxControls::ResetCar() {
  SetCamera* sw = switcher.get();
  CarInputController* car = sw ? sw->carController.get() : nullptr;
  if (!car) return;
  for (const Pose& p : starts_) {
    Transform* t = p.transform.get();
    if (!t) continue;
    const Trailer* trailer = t->getComponent<Trailer>();
    // Of all recorded poses, this picks the focused car itself and the trailers whose truck it is;
    // other cars stay where they are.
    if (t == &car->transform() || (trailer && trailer->truckController.get() == car)) putBack(p);
  }
}

}  // namespace tr
