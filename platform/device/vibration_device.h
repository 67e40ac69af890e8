#pragma once
// The vibration motor behind the game's vibration bridge: a pulse of N ms, a pattern, cancel.
// Every pulse is traced ({"ev":"vibrate","ms":20}), whether or not a motor is there; what
// actually shakes is a VibrationMotor the app installs (a gamepad's rumble on desktop). Without
// one the device does nothing else, as on a machine with no motor.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/scene_system.h"

namespace tr {

class Engine;

// What physically vibrates. A new run replaces the one in progress.
class VibrationMotor {
 public:
  virtual ~VibrationMotor() = default;
  virtual void run(int64_t ms) = 0;
  virtual void stop() = 0;
};

class VibrationDevice final : public EngineService {
 public:
  explicit VibrationDevice(Engine& engine);
  ~VibrationDevice() override;

  void setMotor(std::unique_ptr<VibrationMotor> motor);
  VibrationMotor* motor() const { return motor_.get(); }
  // The player's switch: while off, pulses and patterns do nothing (and are not traced), and
  // turning it off stops what runs.
  void setEnabled(bool on);
  bool enabled() const { return enabled_; }

  // Runs the motor for `ms` milliseconds; a new pulse replaces one in progress. Ends a pattern.
  void pulse(int64_t ms);
  // Alternating off and on times in ms, starting with an off time: {0, 20, 50, 20} is two 20 ms
  // pulses 50 ms apart. `repeat` is the index to loop back to at the end, or -1 to play once.
  // Each on time is a pulse. A bad repeat index plays the pattern once.
  void pattern(std::vector<int64_t> timings, int repeat);
  void cancel();
  bool patternRunning() const { return !timings_.empty(); }

  // Patterns run on real time.
  void animate(const Time& time) override;

 private:
  void startPulse(int64_t ms);

  Engine& engine_;
  std::unique_ptr<VibrationMotor> motor_;
  std::vector<int64_t> timings_;
  int repeat_ = -1;
  bool enabled_ = true;
  size_t step_ = 0;
  double stepLeft_ = 0;  // seconds left of the current step
};

}  // namespace tr
