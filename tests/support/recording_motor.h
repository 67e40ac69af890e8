#pragma once
// A vibration motor for tests: records the length of every pulse that reaches it, in call order.

#include <cstdint>
#include <vector>

#include "platform/device/vibration_device.h"

namespace tr::test {

struct RecordingMotor final : VibrationMotor {
  std::vector<int64_t>* runs;
  explicit RecordingMotor(std::vector<int64_t>* r) : runs(r) {}
  void run(int64_t ms) override { runs->push_back(ms); }
  void stop() override {}
};

}  // namespace tr::test
