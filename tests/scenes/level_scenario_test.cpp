// Whole levels of the game scene, from load to reload, played through pointer input only: press
// the touch pad once loading is over, steer around knock-back obstacles to the run-end gate, wait
// for the finish panel and press one of its buttons. The kinds come in turn with the progress.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "course/obstacle_manager.h"
#include "game/game_manager.h"
#include "game/player_movement.h"
#include "game/vibration.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_rect.h"
#include "scenes/game_scene.h"

namespace tr::test {
namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kLevelBound = 60 * 90;  // frames of simulated time a level may take

class LevelScenario : public ::testing::Test {
 protected:
  Engine engine;
  vec2 finger{270, 300};

  void SetUp() override {
    engine.setScreenSize({540, 960});
    engine.random().setSeed(11);
    ASSERT_EQ(registerGameScene(engine), 0);
  }
  void TearDown() override { Vibration::unbind(); }

  GameManager& gm() { return *GameManager::Instance; }
  float steerX() { return PlayerMovement::Instance->transform().localPosition().x; }
  float runnerZ() { return gm().TheBossPlayer->position().z; }

  // The lane to steer for: knock-back obstacles cost the more the nearer they are, and one still
  // alongside the runner costs most, so the runner passes it before changing lanes.
  float freeLane() {
    constexpr float kReach = 0.4f + 0.25f + 0.1f;  // obstacle and runner half-widths, a margin
    float bestX = 0, bestCost = 1e9f;
    for (float x : {-0.9f, 0.f, 0.9f}) {
      float cost = std::fabs(x - steerX());
      for (auto& go : engine.scene()->objects()) {
        if (!go || !go->activeInHierarchy() || !go->getComponent<ObstacleManager>()) continue;
        if (go->tag != "Obstacle 3" && go->tag != "Obstacle 4") continue;
        const vec3 p = go->transform().position();
        const float ahead = p.z - runnerZ();
        if (std::fabs(p.x - x) < kReach && ahead > -0.8f && ahead < 3.f)
          cost += 100.f / (1.f + std::max(ahead, 0.f));
      }
      if (cost < bestCost) bestCost = cost, bestX = x;
    }
    return bestX;
  }
  void press(vec2 at) {
    engine.input().pointerPressed(at);
    engine.runFrame(kFrame);
  }
  void release(vec2 at) {
    engine.input().pointerReleased(at);
    engine.runFrame(kFrame);
  }
  void tap(Button& button) {
    vec2 lo, hi;
    button.getComponent<UIRect>()->screenRect(lo, hi);
    const vec2 at = (lo + hi) * 0.5f;
    press(at);
    release(at);
  }

  struct Played {
    int kind, zone;
    float energy;
    bool reloaded;
  };
  // One level from load to reload. `energy` >= 0 forces the energy at the run end.
  Played play(bool takeReward, float energy = -1) {
    Played out{engine.settings().getInt("Object Type", 1), 0, 0, false};
    engine.loadScene(0);
    engine.runFrame(kFrame);
    Ref<GameManager> level(&gm());  // reads empty once the reload has destroyed it
    int frames = 0;
    while (gm().LoadingPanel->gameObject().activeInHierarchy() && frames++ < kLevelBound) engine.runFrame(kFrame);
    finger = {270, 300};  // a fresh press on the touch pad
    press(finger);
    while (!gm().RunEnd && frames++ < kLevelBound) {
      const float perPixel = 20.f / engine.screenSize().x * PlayerMovement::Instance->speed * kFrame;
      finger.x += std::clamp((freeLane() - steerX()) / perPixel, -30.f, 30.f);
      if (finger.x < 5 || finger.x > engine.screenSize().x - 5) {
        // At the edge of the screen the finger lifts and comes down again in the middle.
        release(finger);
        finger.x = engine.screenSize().x * 0.5f;
        press(finger);
        continue;
      }
      engine.input().pointerMoved(finger);
      engine.runFrame(kFrame);
    }
    release(finger);
    if (energy >= 0) gm().energyvalue = energy;
    out.energy = gm().energyvalue;
    EXPECT_TRUE(gm().RunEnd) << "the run did not reach the run-end gate";
    while (!gm().FinishPanel->activeSelf() && frames++ < kLevelBound) engine.runFrame(kFrame);
    EXPECT_TRUE(gm().FinishPanel->activeSelf()) << "the level did not finish";
    out.zone = gm().Xx;
    if (takeReward) {
      engine.runFrames(20, kFrame);
      tap(*gm().BtnGetReward);
    } else {
      while (!gm().BtnNothanks->gameObject().activeSelf() && frames++ < kLevelBound) engine.runFrame(kFrame);
      tap(*gm().BtnNothanks);
    }
    while (level && frames++ < kLevelBound) engine.runFrame(kFrame);
    out.reloaded = !level;
    return out;
  }
};

TEST_F(LevelScenario, WholeLevelFromLoadToReload) {
  Played p = play(false);
  EXPECT_EQ(p.kind, 1);
  EXPECT_TRUE(p.reloaded);
  EXPECT_GE(p.zone, 1);
  EXPECT_EQ(engine.settings().getInt("Level", 1), 2);
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
  EXPECT_EQ(engine.settings().getInt("Coins", 100), 100 + 10 * p.zone);
}

TEST_F(LevelScenario, WholeLevelsInTurnWithTheProgressAdvancing) {
  const int kinds[] = {1, 2, 3, 0, 1};
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    const int coinsBefore = engine.settings().getInt("Coins", 100);
    const bool reward = level % 2 == 0;
    Played p = play(reward);
    EXPECT_EQ(p.kind, kinds[level - 1]);
    EXPECT_TRUE(p.reloaded);
    EXPECT_GE(p.zone, 1);
    EXPECT_EQ(engine.settings().getInt("Level", 1), level + 1);
    const int credited = engine.settings().getInt("Coins", 100) - coinsBefore;
    if (reward)
      EXPECT_EQ(credited % (10 * p.zone), 0);  // 10 x zone x the tracker's multiplier
    else
      EXPECT_EQ(credited, 10 * p.zone);
    std::printf("level %d kind %d energy %.2f zone %d credited %d\n", level, p.kind, p.energy, p.zone,
                credited);
  }
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
}

TEST_F(LevelScenario, EnergyDecidesHowFarTheThrowGoes) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    engine.settings().setInt("Object Type", kind);
    const int weak = play(false, 0).zone;
    engine.settings().setInt("Object Type", kind);
    const int strong = play(false, 1).zone;
    std::printf("kind %d: energy 0 -> zone %d, energy 1 -> zone %d\n", kind, weak, strong);
    EXPECT_GE(weak, 1);
    EXPECT_LE(weak, 3);
    EXPECT_GE(strong, 9);
  }
}

}  // namespace
}  // namespace tr::test
