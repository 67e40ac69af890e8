#include "game/vibration.h"

#include "platform/core/engine.h"
#include "platform/device/vibration_device.h"

namespace tr {

// Lives in the bound engine so the binding ends with it: a pulse after the engine is gone
// reaches nothing instead of a dead device.
class VibrationBinding final : public EngineService {
 public:
  explicit VibrationBinding(Engine& engine) : engine_(engine) {}
  ~VibrationBinding() override {
    if (Vibration::engine_ == &engine_) Vibration::unbind();
  }

 private:
  Engine& engine_;
};

void Vibration::bind(Engine& engine) {
  device_ = &engine.service<VibrationDevice>();
  engine_ = &engine;
  engine.service<VibrationBinding>();
}

void Vibration::unbind() {
  device_ = nullptr;
  engine_ = nullptr;
}

void Vibration::Vibrate(int64_t milliseconds) {
  if (device_) device_->pulse(milliseconds);
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  if (device_) device_->pattern(pattern, repeat);
}

void Vibration::Vibrate() { Vibrate(kDefaultMilliseconds); }

bool Vibration::HasVibrator() { return device_ && device_->motor(); }

void Vibration::Cancel() {
  if (device_) device_->cancel();
}

bool Vibration::isAndroid() {
#ifdef __ANDROID__
  return true;
#else
  return false;
#endif
}

}  // namespace tr
