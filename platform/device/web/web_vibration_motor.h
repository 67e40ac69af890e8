#pragma once
// Vibration in the browser: navigator.vibrate where the browser has it (phones' Chrome and
// Firefox); where it has not, Emscripten's call reports "not supported" and nothing happens.

#include "platform/device/vibration_device.h"

namespace tr {

class WebVibrationMotor final : public VibrationMotor {
 public:
  void run(int64_t ms) override;
  void stop() override;
};

}  // namespace tr
