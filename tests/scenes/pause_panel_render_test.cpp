// The pause panel drawn over the game, offscreen: its card covers the game, the switches show
// their state. With THROWRUN_SHOT_DIR set the frames are also saved there as PNGs to look at.

#include <cstdlib>
#include <string>

#include "game/game_manager.h"
#include "platform/core/settings.h"
#include "platform/render/gl/png_writer.h"
#include "scenes/pause_panel.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/gl_fixture.h"

namespace tr::test {
namespace {

// Unseeded: the game's random starts where a new engine's does.
class PausePanelDrawing : public OnGameScene<GlFixture> {
 protected:
  void shot(const char* name) {
    render();
    if (const char* dir = std::getenv("THROWRUN_SHOT_DIR")) {
      std::string error;
      std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          vec4 c = pixel(x, y);
          for (int k = 0; k < 4; ++k)
            px[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(k)] = uint8_t(c[k] * 255.f + 0.5f);
        }
      writePng(std::string(dir) + "/" + name + ".png", kWidth, kHeight, px, error);
    }
  }
};

TEST_F(PausePanelDrawing, PanelAndConfirmationCoverTheGame) {
  ASSERT_NO_FATAL_FAILURE(loadLevel());
  engine.settings().setInt("Music", 0);
  auto& panel = *engine.scene()->findComponent<PausePanel>();
  panel.Open();
  engine.runFrames(1);
  shot("pause_panel");
  // The card's colour at the centre, between the switch rows' faint backs; the resume button's
  // green above it.
  const vec4 card = pixel(kWidth / 2, kHeight / 2 + 10);
  EXPECT_LT(card.r, 0.25f);
  EXPECT_GT(card.b, 0.25f);
  const float scale = float(kWidth) / 1080.f;
  const vec4 resume = pixel(int(kWidth / 2 + 200 * scale), int((960 + 430) * scale));
  EXPECT_GT(resume.g, 0.6f);
  EXPECT_LT(resume.r, 0.4f);
  // The music switch is off: its track is grey, the sound switch's green.
  auto trackAt = [&](float rowY) {
    return pixel(int((540 + 245 - 60) * scale), int((960 + rowY) * scale));
  };
  EXPECT_GT(trackAt(250).g, trackAt(250).r + 0.3f);
  EXPECT_LT(std::abs(trackAt(100).g - trackAt(100).r), 0.15f);

  panel.AskReset();
  engine.runFrames(1);
  shot("pause_confirm");
  const vec4 confirm =
      pixel(int((540 - 300) * scale), int((960 - 160) * scale));  // beside its label
  EXPECT_GT(confirm.r, 0.6f);
  EXPECT_LT(confirm.g, 0.45f);
}

// The window runs no frames while the app is paused (focus lost, minimised): what it draws then
// is the engine as the pause left it, which must already show the panel.
TEST_F(PausePanelDrawing, TheAppsPauseShowsThePanelWithoutAFrameRun) {
  ASSERT_NO_FATAL_FAILURE(loadLevel());
  render();
  const vec4 playing = pixel(kWidth / 2, kHeight / 2 + 10);
  engine.setApplicationPaused(true);
  shot("focus_lost");
  const vec4 card = pixel(kWidth / 2, kHeight / 2 + 10);
  EXPECT_LT(card.r, 0.25f);
  EXPECT_GT(card.b, 0.25f);
  EXPECT_GT(glm::length(vec3(card - playing)), 0.1f);
  engine.setApplicationPaused(false);
}

}  // namespace
}  // namespace tr::test
