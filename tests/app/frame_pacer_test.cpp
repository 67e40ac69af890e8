// The windowed game's pacing against simulated clocks: displays faster than 60 Hz get 60 frames a
// second, a slow machine is never made to catch up in a burst.

#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_pacer.h"

namespace tr::test {
namespace {

// Frames shown in `seconds` when each frame's swap waits for the next refresh of a `hz` display
// (0: no vsync) after `work` seconds of drawing, and the pacer's wait follows.
int framesIn(double seconds, double hz, double work) {
  FramePacer pacer(60);
  double now = 0;
  int frames = 0;
  // Bounded: a pacer that never waits on a display that never blocks would loop for ever.
  const int most = static_cast<int>(seconds * 10000);
  while (now < seconds && frames < most) {
    now += work;
    if (hz > 0) now = std::ceil(now * hz - 1e-9) / hz;  // the swap
    ++frames;
    now += pacer.waitAfterFrame(now);
  }
  return frames;
}

TEST(FramePacer, SixtyFramesASecondWhateverTheDisplay) {
  for (double hz : {0.0, 75.0, 110.0, 144.0, 240.0}) {
    EXPECT_NEAR(framesIn(20, hz, 0.002), 1200, 3) << hz << " Hz";
  }
}

TEST(FramePacer, ALateFrameIsNotMadeUpForByABurst) {
  // Each frame takes 1/30 s: 30 a second, no more, and never a frame without a wait's reason.
  EXPECT_NEAR(framesIn(10, 0, 1.0 / 30), 300, 2);
  FramePacer pacer(60);
  EXPECT_EQ(pacer.waitAfterFrame(0), 0);
  EXPECT_NEAR(pacer.waitAfterFrame(0.005), 1.0 / 60 - 0.005, 1e-9);
  // A stall of half a second: the next frame goes at once and the one after a period later.
  EXPECT_EQ(pacer.waitAfterFrame(0.5), 0);
  EXPECT_NEAR(pacer.waitAfterFrame(0.501), 1.0 / 60 - 0.001, 1e-9);
  // A slip of less than a frame is caught up on the schedule: no wait until it is back on time.
  pacer.restart();
  EXPECT_EQ(pacer.waitAfterFrame(1), 0);
  EXPECT_EQ(pacer.waitAfterFrame(1 + 1.0 / 60 + 0.004), 0);
  EXPECT_EQ(pacer.waitAfterFrame(1 + 2.0 / 60 + 0.001), 0);
  EXPECT_NEAR(pacer.waitAfterFrame(1 + 2.0 / 60 + 0.003), 1.0 / 60 - 0.003, 1e-9);
}

}  // namespace
}  // namespace tr::test
