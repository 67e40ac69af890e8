// The window runner on SDL's offscreen driver (no display needed), given a screen of the test's
// own: the first window fits the screen's usable area, keeping its shape.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/window_runner.h"
#include "game/stored_progress.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"

namespace tr::test {
namespace {

// A 1366 x 768 laptop screen less a 32-point panel along its top.
constexpr ScreenArea kLaptop{{0, 32}, {1366, 736}};

struct Opened {
  glm::ivec2 window{0};
  std::optional<glm::ivec2> remembered;
};

// Opens the window for two frames with `options` over a scene of one camera.
Opened open(WindowOptions options, std::optional<glm::ivec2> remembered = std::nullopt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv(kHiddenWindowVariable, "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  Engine engine;
  engine.addScene("empty", [](Scene& s) { s.createObject("Main Camera")->addComponent<Camera>(); });
  engine.loadScene(0);
  if (remembered) {
    engine.settings().setInt(kWindowWidthKey.name, remembered->x);
    engine.settings().setInt(kWindowHeightKey.name, remembered->y);
  }
  Opened out;
  options.frames = 2;
  options.afterFrame = [&out](Engine& e) { out.window = glm::ivec2(e.screenSize()); };
  options.usableArea = [] { return std::optional<ScreenArea>(kLaptop); };
  EXPECT_EQ(runWindow(engine, options), 0);
  if (engine.settings().hasKey(kWindowWidthKey.name))
    out.remembered = glm::ivec2(engine.settings().getInt(kWindowWidthKey.name, 0),
                                engine.settings().getInt(kWindowHeightKey.name, 0));
  return out;
}

TEST(WindowRunner, TheFirstWindowFitsTheScreenKeepingItsShape) {
  // The game's first start: 540 x 960 is too tall for the laptop, so 9:16 as tall as it goes.
  Opened first = open({});
  EXPECT_EQ(first.window, glm::ivec2(414, 736));
  ASSERT_TRUE(first.remembered);
  EXPECT_EQ(*first.remembered, glm::ivec2(414, 736));
  // A size remembered from a bigger screen is fitted again; one that fits is kept.
  EXPECT_EQ(open({}, glm::ivec2(720, 1280)).window, glm::ivec2(414, 736));
  EXPECT_EQ(open({}, glm::ivec2(400, 700)).window, glm::ivec2(400, 700));
  // A tool's own size (the effects gallery's) is fitted too, without being remembered.
  WindowOptions gallery;
  gallery.startSize = glm::ivec2(720, 1280);
  gallery.remember = false;
  Opened tool = open(gallery);
  EXPECT_EQ(tool.window, glm::ivec2(414, 736));
  EXPECT_FALSE(tool.remembered);
  // A size asked for is taken as it is.
  WindowOptions asked;
  asked.size = glm::ivec2(600, 800);
  EXPECT_EQ(open(asked).window, glm::ivec2(600, 800));
}

}  // namespace
}  // namespace tr::test
