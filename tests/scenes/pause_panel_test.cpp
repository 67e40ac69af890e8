// The pause and options panel over the game scene, driven as a player would: presses on its
// buttons and the back action. While it is open the game stands still; its switches are stored
// and act at once; a reset asks first.

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_manager.h"
#include "game/options.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/device/vibration_device.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "scenes/game_scene.h"
#include "scenes/pause_panel.h"
#include "tests/support/game_scene_fixture.h"

namespace tr::test {
namespace {

class PausePanelTest : public GameSceneFixture {
 protected:
  PausePanelTest() : GameSceneFixture(5) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameSceneFixture::SetUp());
    loadLevel();
  }

  PausePanel& panel() { return *engine.scene()->findComponent<PausePanel>(); }
  AudioSource& music() { return *engine.scene()->find("Music")->getComponent<AudioSource>(); }

  void press(Button& b) {
    vec2 lo, hi;
    b.getComponent<UIRect>()->screenRect(lo, hi);
    tap((lo + hi) * 0.5f);
  }
  void back() {
    engine.input().backRequested();
    engine.runFrame(kFrame);
  }
  // Starts the run with a tap on the track and lets it go for a while.
  void run(int frames) {
    tap({270, 300});
    engine.runFrames(frames);
  }
};

TEST_F(PausePanelTest, TheTopBarButtonStopsTheGameUntilResume) {
  run(60);
  ASSERT_TRUE(gm().CanRun);
  press(*panel().BtnPause);
  ASSERT_TRUE(panel().isOpen());
  ASSERT_TRUE(engine.gamePaused());
  // Nothing moves: not the per-frame run step, not either clock, not the music's.
  const float z = runnerZ();
  const double scaled = engine.time().time, real = engine.time().unscaledTime;
  const float musicAt = music().time();
  engine.runFrames(120);
  EXPECT_EQ(runnerZ(), z);
  EXPECT_EQ(engine.time().time, scaled);
  EXPECT_EQ(engine.time().unscaledTime, real);
  EXPECT_EQ(music().time(), musicAt);
  // A press on the top bar, outside the card, goes to the panel's backdrop, not the game.
  tap({270, 900});
  EXPECT_TRUE(panel().isOpen());
  EXPECT_FALSE(panel().Confirm->activeSelf());

  press(*panel().BtnResume);
  EXPECT_FALSE(panel().isOpen());
  EXPECT_FALSE(engine.gamePaused());
  engine.runFrames(10);
  EXPECT_GT(runnerZ(), z);
}

TEST_F(PausePanelTest, BackOpensThePanelAndClosesTheFrontmostScreen) {
  back();
  ASSERT_TRUE(panel().isOpen());
  ASSERT_TRUE(engine.gamePaused());
  press(*panel().BtnReset);
  ASSERT_TRUE(panel().Confirm->activeSelf());
  back();  // cancels the confirmation, the panel stays
  EXPECT_FALSE(panel().Confirm->activeSelf());
  EXPECT_TRUE(panel().isOpen());
  back();
  EXPECT_FALSE(panel().isOpen());
  EXPECT_FALSE(engine.gamePaused());
  EXPECT_TRUE(engine.input().backTaken());
  EXPECT_FALSE(engine.quitRequested());
}

TEST_F(PausePanelTest, SwitchesAreStoredAndObeyedAtOnce) {
  back();
  auto row = [&](std::string_view key) -> PausePanel::Switch& {
    for (auto& s : panel().Switches)
      if (s.key == key) return s;
    throw std::runtime_error("no switch");
  };
  music().volume = 1;
  press(*row(options::kMusic).button);
  EXPECT_EQ(engine.settings().getInt("Music", -1), 0);
  EXPECT_EQ(row(options::kMusic).state->text(), "Off");
  EXPECT_EQ(music().effectiveVolume(), 0);
  press(*row(options::kSound).button);
  EXPECT_EQ(engine.settings().getInt("Sound", -1), 0);
  EXPECT_TRUE(engine.service<AudioMix>().muted(AudioGroup::Effects));
  press(*row(options::kVibration).button);
  EXPECT_EQ(engine.settings().getInt("Vibration", -1), 0);
  Vibration::Vibrate(20);
  EXPECT_TRUE(pulses.empty());

  // They hold for the next level, and switch back on.
  engine.service<AudioMix>().setMuted(AudioGroup::Music, false);  // as a new start would find it
  loadLevel();
  EXPECT_TRUE(engine.service<AudioMix>().muted(AudioGroup::Music));
  back();
  press(*row(options::kVibration).button);
  EXPECT_EQ(engine.settings().getInt("Vibration", -1), 1);
  Vibration::Vibrate(20);
  EXPECT_EQ(pulses, std::vector<int64_t>{20});
}

// Smooth edges: unset, the switch shows what the window chose for the device; pressed, it stores
// a sample count (4 or 0) that the next start's window asks for. A hand-set count of 1 (which
// smooths nothing) reads as off.
TEST_F(PausePanelTest, TheSmoothEdgesSwitchStoresASampleCount) {
  struct Case {
    bool automatic;
    std::optional<int> stored;
    bool shownOn;
  };
  for (Case c : {Case{true, std::nullopt, true}, Case{false, std::nullopt, false},
                 Case{false, 4, true}, Case{true, 0, false}, Case{true, 1, false}}) {
    SCOPED_TRACE(std::string(c.automatic ? "chosen by the device: on" : "chosen: off") +
                 ", stored " + (c.stored ? std::to_string(*c.stored) : "nothing"));
    options::setAutomaticSmoothing(c.automatic);
    if (c.stored) engine.settings().setInt(options::kSmoothEdges, *c.stored);
    else engine.settings().deleteKey(options::kSmoothEdges);
    back();
    PausePanel::Switch* row = nullptr;
    for (auto& s : panel().Switches)
      if (s.key == options::kSmoothEdges) row = &s;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->state->text(), c.shownOn ? "On" : "Off");
    press(*row->button);
    EXPECT_EQ(engine.settings().getInt(options::kSmoothEdges, -1), c.shownOn ? 0 : 4);
    EXPECT_EQ(row->state->text(), c.shownOn ? "Off" : "On");
    panel().Resume();
  }
  options::setAutomaticSmoothing(false);
}

// Each switch alone, the others left on: it silences what it names and nothing else.
TEST_F(PausePanelTest, EachSwitchActsOnlyOnWhatItNames) {
  back();
  AudioMix& mix = engine.service<AudioMix>();
  for (std::string_view key : {options::kSound, options::kMusic, options::kVibration}) {
    SCOPED_TRACE(std::string(key) + " switched off alone");
    for (auto& s : panel().Switches) options::set(engine, s.key, true);
    PausePanel::Switch* row = nullptr;
    for (auto& s : panel().Switches)
      if (s.key == key) row = &s;
    ASSERT_NE(row, nullptr);
    press(*row->button);
    EXPECT_EQ(mix.muted(AudioGroup::Effects), key == options::kSound)
        << "sound effects follow the Sound switch only";
    EXPECT_EQ(mix.muted(AudioGroup::Music), key == options::kMusic)
        << "music follows the Music switch only";
    EXPECT_EQ(engine.service<VibrationDevice>().enabled(), key != options::kVibration)
        << "vibration follows the Vibration switch only";
  }
}

TEST_F(PausePanelTest, ResetAsksFirstThenStartsOverKeepingTheSwitches) {
  engine.settings().setInt("Level", 7);
  engine.settings().setInt("Coins", 900);
  engine.settings().setInt("Object Type", 2);
  engine.settings().setInt("Sound", 0);
  engine.settings().setInt("Window Width", 700);
  back();
  press(*panel().BtnReset);
  EXPECT_EQ(engine.settings().getInt("Level", 1), 7);  // only asked
  press(*panel().BtnConfirmReset);
  engine.runFrames(2);
  EXPECT_FALSE(engine.settings().hasKey("Level"));
  EXPECT_FALSE(engine.settings().hasKey("Coins"));
  EXPECT_FALSE(engine.settings().hasKey("Object Type"));
  EXPECT_EQ(engine.settings().getInt("Sound", 1), 0);
  EXPECT_EQ(engine.settings().getInt("Window Width", 0), 700);
  EXPECT_FALSE(engine.gamePaused());
  EXPECT_FALSE(panel().isOpen());
  EXPECT_EQ(gm().TxtLevel->text(), "Level 1");
  EXPECT_EQ(gm().TxtCoin->text(), "100");
}

// Behind the loading screen there is nothing to pause: the button is not drawn and a press at its
// place is the loading screen's; it shows as the cover fades, as the top bar does beneath it.
TEST_F(PausePanelTest, NoPauseButtonOverTheLoadingScreen) {
  auto drawnAlpha = [&] {
    float most = 0;
    for (Image* image : panel().BtnPause->gameObject().getComponentsInChildren<Image>(true))
      if (image->isActiveAndEnabled()) most = std::max(most, image->color.a);
    return most;
  };
  const float shown = drawnAlpha();
  ASSERT_GT(shown, 0.9f);  // the bars, once the game is in view
  vec2 lo, hi;
  panel().BtnPause->getComponent<UIRect>()->screenRect(lo, hi);
  const vec2 at = (lo + hi) * 0.5f;

  startLoading();  // the next level: the loading screen again
  ASSERT_TRUE(gm().LoadingPanel->gameObject().activeSelf());
  EXPECT_EQ(drawnAlpha(), 0);
  tap(at);
  EXPECT_FALSE(panel().isOpen());
  EXPECT_FALSE(engine.gamePaused());

  // The fade: never more of the button than of the game beneath the cover.
  bool sawFade = false;
  for (int i = 0; i < 600 && gm().LoadingPanel->gameObject().activeSelf(); ++i) {
    engine.runFrame(kFrame);
    const float cover = gm().LoadingPanel->isActiveAndEnabled() ? gm().LoadingPanel->color.a : 0;
    EXPECT_LE(drawnAlpha(), shown * (1 - cover) + 1e-4f);
    sawFade = sawFade || (cover > 0 && cover < 1 && drawnAlpha() > 0);
  }
  EXPECT_TRUE(sawFade);
  EXPECT_FLOAT_EQ(drawnAlpha(), shown);
  tap(at);
  EXPECT_TRUE(panel().isOpen());
}

// The back action still opens the panel on the loading screen: a stray Escape never quits there.
TEST_F(PausePanelTest, BackOnTheLoadingScreenOpensThePanel) {
  startLoading();
  ASSERT_TRUE(gm().LoadingPanel->gameObject().activeSelf());
  back();
  EXPECT_TRUE(panel().isOpen());
  EXPECT_TRUE(engine.input().backTaken());
  EXPECT_FALSE(engine.quitRequested());
}

TEST_F(PausePanelTest, QuitAndLeavingTheForeground) {
  engine.setApplicationPaused(true);
  // Open as the focus goes, so a window that draws while unfocused shows it at once.
  EXPECT_TRUE(panel().isOpen()) << "the panel opens when the game loses the foreground";
  EXPECT_TRUE(engine.gamePaused());
  engine.setApplicationPaused(false);
  EXPECT_TRUE(panel().isOpen());  // back from another app, the game waits for the player
  EXPECT_TRUE(engine.gamePaused());
  press(*panel().BtnQuit);
  EXPECT_TRUE(engine.quitRequested());
}

// A page cannot close itself: there the panel offers no quit, and nothing else goes.
TEST_F(PausePanelTest, NoQuitWhereTheProgramCannotEndItself) {
  engine.setCanQuit(false);
  loadLevel();
  back();
  ASSERT_TRUE(panel().isOpen());
  EXPECT_FALSE(panel().BtnQuit->gameObject().activeInHierarchy());
  EXPECT_TRUE(panel().BtnResume->gameObject().activeInHierarchy());
  press(*panel().BtnResume);
  EXPECT_FALSE(panel().isOpen());
}

}  // namespace
}  // namespace tr::test
