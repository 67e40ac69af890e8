// Where a new window goes: scaled down, keeping its shape, until it and its frame fit the usable
// area of the screen, and centred there.

#include <gtest/gtest.h>

#include "platform/sdl/window_fit.h"

namespace tr::test {
namespace {

TEST(WindowFit, ShrinksKeepingItsShapeUntilWindowAndFrameFit) {
  // A laptop's 1366 x 768 less a 32-point panel, and a title bar of 30 points.
  const ScreenArea laptop{{0, 32}, {1366, 736}};
  const WindowFrame titled{1, 30, 1, 1};
  struct Case {
    const char* what;
    glm::ivec2 wanted;
    ScreenArea area;
    WindowFrame frame;
    glm::ivec2 fitted;
  };
  const Case cases[] = {
      {"fits as it is", {540, 960}, {{0, 0}, {1920, 1080}}, titled, {540, 960}},
      {"taller than the room", {540, 960}, laptop, titled, {396, 705}},
      {"no frame", {540, 960}, laptop, {}, {414, 736}},
      {"wider than the room", {960, 540}, {{0, 0}, {800, 1280}}, {}, {800, 450}},
      {"exactly the room", {540, 960}, {{0, 0}, {542, 991}}, titled, {540, 960}},
      {"a tiny screen keeps the least side", {540, 960}, {{0, 0}, {100, 100}}, {}, {160, 160}},
  };
  for (const Case& c : cases) {
    const glm::ivec2 got = fitWindowSize(c.wanted, c.area, c.frame, 160);
    EXPECT_EQ(got, c.fitted) << c.what << ": " << got.x << "x" << got.y;
    // The aspect holds to a point.
    if (got.x > 160 && got.y > 160) {
      EXPECT_NEAR(double(got.x) / got.y, double(c.wanted.x) / c.wanted.y, 2.0 / got.y) << c.what;
    }
  }
}

TEST(WindowFit, CentresTheFramedWindowInTheAreaAndKeepsItsTitleBarOnIt) {
  const ScreenArea laptop{{0, 32}, {1366, 736}};
  const WindowFrame titled{1, 30, 1, 1};
  // The client's corner: the frame's corner plus the frame's left and top.
  EXPECT_EQ(centreWindow({396, 705}, laptop, titled), glm::ivec2((1366 - 398) / 2 + 1, 32 + 30));
  EXPECT_EQ(centreWindow({400, 400}, {{100, 0}, {1000, 800}}, {}), glm::ivec2(400, 200));
  // Too big for the area: its top-left corner, never above or left of it.
  EXPECT_EQ(centreWindow({2000, 2000}, laptop, titled), glm::ivec2(1, 62));
}

}  // namespace
}  // namespace tr::test
