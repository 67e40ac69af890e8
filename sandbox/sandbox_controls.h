#pragma once
// The sandbox's own controls beside the cars' pads: start the focused car's engine (after the
// switcher has stopped it) and put the focused car, with its trailer, back at its start on its
// wheels. Bound to keys here and to on-screen pads by the scene.

#include <vector>

#include "platform/core/input.h"
#include "sandbox/set_camera.h"
#include "sandbox/trailer.h"

namespace tr {

class SandboxControls final : public Behaviour<SandboxControls> {
 public:
  Ref<SetCamera> switcher;
  std::vector<Ref<Trailer>> trailers;  // each goes back with its truck
  Key startKey = Key::Enter;
  Key resetKey = Key::R;

  // Starts the focused car's engine unless it runs or is starting.
  void StartEngine();
  // The focused car (and its trailers) back where they started, at rest.
  void ResetCar();

  void start() override;
  void update() override;

 private:
  struct Pose {
    Ref<Transform> transform;
    vec3 position;
    quat rotation;
  };
  void putBack(const Pose& p);
  std::vector<Pose> starts_;
};

}  // namespace tr
