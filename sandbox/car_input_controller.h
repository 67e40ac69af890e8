#pragma once
// A sandbox car: on-screen accelerator buttons ramp a throttle each frame; each physics step the
// throttle becomes motor torque per wheel, braking first where the wheel still turns the other
// way, with steering on "Horizontal", a hand brake on "Jump", wheel models moved onto their
// wheels and the engine pitch rising with speed.

#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/routine.h"
#include "platform/physics/rigidbody.h"
#include "sandbox/wheels.h"

namespace tr {

class CarInputController final : public Behaviour<CarInputController> {
 public:
  float maxSpeed = 0;     // m/s above which no wheel gets motor power
  float powerEngine = 0;  // N·m per 10 % of a wheel's power share
  float brakePower = 0;   // N·m, for braking and the hand brake
  Ref<Transform> COM;     // its local position becomes the body's centre of mass
  std::vector<Wheels> wheels;
  Ref<AudioClip> StartEngineClip;    // played once as the engine starts; may be empty
  Ref<AudioClip> WorkingEngineClip;  // looped while the engine runs; may be empty
  bool carInFocus = false;
  float SpeedUpOffset = 0;    // throttle, -1 (reverse) to 1 (forward)
  bool IsForward = false;     // the forward button is held
  bool IsBackward = false;    // the reverse button is held
  bool IscarStopped = false;  // the physics step does nothing while set
  float CarSpeed = 0;         // m/s at the last physics step
  Ref<Rigidbody> rb;
  Ref<AudioSource> audioSource;
  bool engineWorking = false;

  bool ReadyMove() const { return engineWorking && carInFocus; }

  void StartEngine();
  void StopEngine();
  Routine StartEngineCor();
  void WheelBrake(WheelCollider& wheelCollider);
  // Bound to the on-screen buttons; "Forward" and "Backward" set a direction flag.
  void OnAcceleratorDown(std::string_view direction);
  void OnAcceleratorUp(std::string_view direction);

  void start() override;
  void update() override;       // throttle ramp: a fixed step per frame, not per second
  void fixedUpdate() override;  // driving

 private:
  void driveWheel(Wheels& wheel, float horizontal, bool handBrake);
};

}  // namespace tr
