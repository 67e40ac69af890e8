#pragma once
// The engine fixture with the game's vibration bridge bound to a motor that records the length
// of every pulse, in call order, as the game-flow, course and throwable tests need.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/vibration.h"
#include "platform/device/vibration_device.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/recording_motor.h"

namespace tr::test {

class GameFlowFixture : public EngineFixture {
 protected:
  std::vector<int64_t> pulses;

  void SetUp() override {
    engine.service<VibrationDevice>().setMotor(std::make_unique<RecordingMotor>(&pulses));
    Vibration::bind(engine);  // the binding ends with the engine
  }
};

}  // namespace tr::test
