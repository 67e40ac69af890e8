#include "platform/device/web/web_vibration_motor.h"

#include <emscripten/html5.h>

#include <algorithm>

namespace tr {

// The device runs patterns itself, a pulse per on time, so one call per pulse is enough.
void WebVibrationMotor::run(int64_t ms) {
  emscripten_vibrate(static_cast<int>(std::clamp<int64_t>(ms, 0, 60'000)));
}

void WebVibrationMotor::stop() { emscripten_vibrate(0); }

}  // namespace tr
