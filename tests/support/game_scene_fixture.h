#pragma once
// The real game scene as scene 0 of an engine fixture's engine, the game's random seeded by the
// test, and the vibration pulses it sends recorded in the fixture (which outlives the engine).
// `OnGameScene` goes over any engine fixture (the offscreen GL one draws it);
// `GameSceneFixture` is the headless one, on a phone's screen of 540 x 960.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/vibration_device.h"
#include "platform/ui/image.h"
#include "scenes/game_scene.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/recording_motor.h"

namespace tr::test {

template <class Base>
class OnGameScene : public Base {
 protected:
  // Without a seed the game's random starts where a new engine's does.
  explicit OnGameScene(std::optional<uint64_t> seed = std::nullopt) : seed_(seed) {}

  std::vector<int64_t> pulses;

  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    if (seed_) this->engine.random().setSeed(*seed_);
    this->engine.template service<VibrationDevice>().setMotor(
        std::make_unique<RecordingMotor>(&pulses));
    ASSERT_EQ(registerGameScene(this->engine), 0);
  }

  // A fresh level, its first frame run: the loading screen is up.
  void startLoading() {
    this->engine.loadScene(0);
    this->engine.runFrame(kFrame);
  }
  // A fresh level with its loading screen gone; a level still loading after 10 s of simulated
  // time fails the test.
  void loadLevel() {
    startLoading();
    ASSERT_TRUE(this->runUntil([&] { return !loadingShown(); }, 10));
  }
  bool loadingShown() { return gm().LoadingPanel->gameObject().activeSelf(); }

  GameManager& gm() { return *GameManager::Instance; }
  float runnerZ() { return gm().TheBossPlayer->position().z; }

 private:
  std::optional<uint64_t> seed_;
};

class GameSceneFixture : public OnGameScene<EngineFixture> {
 protected:
  explicit GameSceneFixture(uint64_t seed) : OnGameScene(seed) {}
  void SetUp() override {
    engine.setScreenSize({540, 960});
    OnGameScene::SetUp();
  }
};

}  // namespace tr::test
