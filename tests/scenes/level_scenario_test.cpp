// Whole levels of the game scene, from load to reload, played by the autoplayer (pointer input
// only, the skilled steering): it presses the touch pad once loading is over, steers to the
// run-end gate, waits for the finish panel and presses one of its buttons. The kinds come in
// turn with the progress, and the energy at the release decides how far the throw goes.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "app/autoplayer.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/device/publisher_sdk.h"
#include "scenes/game_scene.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {
namespace {

class LevelScenario : public EngineFixture {
 protected:
  uint64_t plays = 0;

  void SetUp() override {
    engine.setScreenSize({540, 960});
    engine.random().setSeed(11);
    ASSERT_EQ(registerGameScene(engine), 0);
  }

  struct Played {
    int kind = 0, zone = 0, credited = 0;
    float energy = 0;
    bool reloaded = false;
  };
  // One level from load to reload. `energy` >= 0 forces the energy at the run end; `each`
  // sees every frame of the level as it ends.
  Played play(FinishChoice choice, float energy = -1, std::function<void(GameManager&)> each = {}) {
    Played out;
    out.kind = engine.settings().getInt("Object Type", 1);
    engine.loadScene(0);
    AutoplayOptions o;
    o.levels = 1;
    o.seed = ++plays;
    o.choice = choice;
    o.skill = 1;
    Autoplayer player(o, nullptr);
    bool forced = false;
    for (int f = 0; f < o.frameBound() && player.beforeFrame(engine); ++f) {
      engine.runFrame(kFrame);
      if (GameManager* gm = GameManager::Instance.get(); gm && gm->RunEnd && energy >= 0 && !forced) {
        gm->energyvalue = energy;  // the release comes 0.6 s after the run end
        forced = true;
      }
      if (GameManager* gm = GameManager::Instance.get(); gm && each) each(*gm);
      player.afterFrame(engine);
    }
    EXPECT_EQ(player.error(), "");
    EXPECT_EQ(player.finished().size(), 1u) << "the level did not finish";
    if (player.finished().empty()) return out;
    const LevelRecord& r = player.finished().front();
    engine.runFrame(kFrame);  // the reload the payout asked for
    out.reloaded = GameManager::Instance && !GameManager::Instance->IsLevelComplete;
    out.zone = r.zone;
    out.energy = r.energy;
    out.credited = r.credited;
    EXPECT_EQ(r.kind, out.kind);
    return out;
  }
};

TEST_F(LevelScenario, WholeLevelFromLoadToReload) {
  Played p = play(FinishChoice::NoThanks);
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
    Played p = play(reward ? FinishChoice::Reward : FinishChoice::NoThanks);
    EXPECT_EQ(p.kind, kinds[level - 1]);
    EXPECT_TRUE(p.reloaded);
    EXPECT_GE(p.zone, 1);
    EXPECT_EQ(engine.settings().getInt("Level", 1), level + 1);
    const int credited = engine.settings().getInt("Coins", 100) - coinsBefore;
    EXPECT_EQ(credited, p.credited);
    if (reward)
      EXPECT_EQ(credited % (10 * p.zone), 0);  // 10 x zone x the tracker's multiplier
    else
      EXPECT_EQ(credited, 10 * p.zone);
    std::printf("level %d kind %d energy %.2f zone %d credited %d\n", level, p.kind, p.energy, p.zone,
                credited);
  }
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
}

// On the second level (the SDK keeps the callbacks the first level's controller registered),
// the SDK hides the game for 2 s in the middle of the run and again during the flight: scaled
// time stops meanwhile, and the level still plays to its end once the game is shown again.
TEST_F(LevelScenario, HidingTheGameMidRunAndMidFlightStillFinishesTheLevel) {
  PublisherSdk& sdk = engine.service<PublisherSdk>();
  play(FinishChoice::NoThanks);
  int runFrames = 0, flightFrames = 0, hiddenFrames = 0;
  Played p = play(FinishChoice::NoThanks, -1, [&](GameManager& gm) {
    int& phase = gm.RunEnd ? flightFrames : runFrames;
    if (!gm.CanRun && !gm.RunEnd) return;  // before the run, or knocked back
    ++phase;
    if (phase == 60) sdk.simulateHideOrShow(false);
    if (engine.time().timeScale == 0) ++hiddenFrames;
    if (phase == 180) sdk.simulateHideOrShow(true);
  });
  EXPECT_TRUE(p.reloaded);
  EXPECT_GE(p.zone, 1);
  EXPECT_GE(hiddenFrames, 2 * 120);
  EXPECT_EQ(engine.time().timeScale, 1.f);
}

TEST_F(LevelScenario, EnergyDecidesHowFarTheThrowGoes) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    engine.settings().setInt("Object Type", kind);
    const Played weak = play(FinishChoice::NoThanks, 0);
    engine.settings().setInt("Object Type", kind);
    const Played strong = play(FinishChoice::NoThanks, 1);
    std::printf("kind %d: energy 0 -> zone %d, energy 1 -> zone %d\n", kind, weak.zone, strong.zone);
    EXPECT_EQ(weak.energy, 0.f);
    EXPECT_EQ(strong.energy, 1.f);
    EXPECT_GE(weak.zone, 1);
    EXPECT_LE(weak.zone, 3);
    EXPECT_GE(strong.zone, 9);
  }
}

}  // namespace
}  // namespace tr::test
