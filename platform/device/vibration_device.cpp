#include "platform/device/vibration_device.h"

#include "platform/core/engine.h"

namespace tr {

VibrationDevice::VibrationDevice(Engine& engine) : engine_(engine) {}

VibrationDevice::~VibrationDevice() {
  if (motor_) motor_->stop();
}

void VibrationDevice::setMotor(std::unique_ptr<VibrationMotor> motor) { motor_ = std::move(motor); }

void VibrationDevice::setEnabled(bool on) {
  enabled_ = on;
  if (!on) cancel();
}

void VibrationDevice::startPulse(int64_t ms) {
  if (!enabled_) return;
  Trace& trace = engine_.trace();
  if (trace.on()) trace.event("vibrate").integer("ms", ms).end();
  if (motor_ && ms > 0) motor_->run(ms);
}

void VibrationDevice::pulse(int64_t ms) {
  timings_.clear();
  startPulse(ms);
}

void VibrationDevice::pattern(std::vector<int64_t> timings, int repeat) {
  if (!enabled_) return;
  timings_ = std::move(timings);
  repeat_ = repeat >= 0 && static_cast<size_t>(repeat) < timings_.size() ? repeat : -1;
  step_ = 0;
  stepLeft_ = timings_.empty() ? 0 : static_cast<double>(timings_[0]) / 1000.0;
  // An on-time can never be reached by a pattern of only an off time; zero-length offs start at
  // once on the next animate.
}

void VibrationDevice::cancel() {
  timings_.clear();
  if (motor_) motor_->stop();
}

void VibrationDevice::animate(const Time& time) {
  if (timings_.empty()) return;
  stepLeft_ -= time.unscaledDeltaTime;
  // Several short steps may fall due within one frame.
  for (int guard = 0; stepLeft_ <= 0 && !timings_.empty() && guard < 1024; ++guard) {
    ++step_;
    if (step_ >= timings_.size()) {
      if (repeat_ < 0) {
        timings_.clear();
        return;
      }
      step_ = static_cast<size_t>(repeat_);
    }
    if (step_ % 2 == 1) startPulse(timings_[step_]);
    stepLeft_ += static_cast<double>(timings_[step_]) / 1000.0;
  }
}

}  // namespace tr
