// The clock: scaled and real streams, and physics steps every 0.02 s of scaled time.

#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

struct StepCase {
  const char* name;
  float frameSeconds;
  float timeScale;
  int frames;
  // Scaled time divided by 0.02 s, unless the cap bites: at half speed, 60 frames of 1/60 s make
  // 0.5 s and so 25 steps.
  int expectedSteps;
  double expectedScaledTime;
};

// Also used by the TEST_F cases below, which have no parameter and must not call GetParam().
class PhysicsSteps : public SceneTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSteps, FollowScaledTime) {
  const StepCase& c = GetParam();
  int steps = 0;
  Recorder* counter = nullptr;
  load(
      [&](Scene& s) {
        // The component exists only once the builder runs, so the hook is attached here. It counts
        // into a local, which is valid for as long as the test runs frames.
        counter = recorder(*s.createObject("counter"), "counter");
        counter->onFixed = [&](Recorder&) { ++steps; };
      },
      0);  // the load frame takes no time, so every step below is counted
  engine.setTimeScale(c.timeScale);
  engine.runFrames(c.frames, c.frameSeconds);
  EXPECT_EQ(steps, c.expectedSteps);
  EXPECT_NEAR(engine.time().time, c.expectedScaledTime, 1e-4);
  // Real time is not shortened for long frames: three of 0.5 s give 1.5 s here, but only 3 x 1/3 =
  // 1 s of scaled time. Steps stop at 3 x 16 = 48 instead of 50.
  EXPECT_NEAR(engine.time().unscaledTime, c.frames * c.frameSeconds, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PhysicsSteps,
    ::testing::Values(StepCase{"sixty_fps", 1 / 60.f, 1, 60, 50, 1.0},
                      StepCase{"sixty_fps_for_a_minute", 1 / 60.f, 1, 3600, 3000, 60.0},
                      StepCase{"fifty_fps", 0.02f, 1, 50, 50, 1.0},
                      StepCase{"thirty_fps", 1 / 30.f, 1, 30, 50, 1.0},
                      StepCase{"half_speed", 1 / 60.f, 0.5f, 60, 25, 0.5},
                      StepCase{"double_speed", 1 / 60.f, 2, 60, 100, 2.0},
                      StepCase{"time_scale_0", 1 / 60.f, 0, 60, 0, 0.0},
                      // a long frame counts as 1/3 s; the steps of one frame are capped at 16
                      StepCase{"long_frames", 0.5f, 1, 3, 48, 1.0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PhysicsSteps, StepPatternAtSixtyFramesASecond) {
  int steps = 0;
  load(
      [&](Scene& s) {
        recorder(*s.createObject("counter"), "counter")->onFixed = [&](Recorder&) { ++steps; };
      },
      0);
  std::vector<int> perFrame;
  for (int i = 0; i < 6; ++i) {
    int before = steps;
    engine.runFrame(kFrame);
    perFrame.push_back(steps - before);
  }
  // The first frame ends at 16.7 ms, before the first step is due at 20 ms. The sixth ends at 100
  // ms, just when the fifth step is due, so rounding must not push that step into the next frame.
  EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1})) << "five steps in six frames";
}

TEST_F(PhysicsSteps, TimeScaleZeroHoldsScaledTimeWhileRealTimeGoesOn) {
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  engine.setTimeScale(0);
  bool scaledWaitOver = false, realWaitOver = false;
  // The flag is passed as a parameter because a coroutine keeps its parameters, while captures
  // would be lost with the temporary lambda at the end of this statement.
  host->startRoutine([](bool& done) -> Routine {
    co_await WaitForSeconds{0.5f};
    done = true;
  }(scaledWaitOver));
  host->startRoutine([](bool& done) -> Routine {
    co_await WaitForSecondsRealtime{0.5f};
    done = true;
  }(realWaitOver));
  float scaled = 0, unscaled = 0;
  engine.tweens().to(*host, 0.5f, [&](float k) { scaled = k; });
  engine.tweens().to(*host, 0.5f, [&](float k) { unscaled = k; }).setUnscaled();
  int destroysDone = 0;
  GameObject* doomed = engine.scene()->createObject("doomed");
  // Turns false once the object is destroyed, so it can be tested afterwards where the raw pointer
  // could not.
  Ref<GameObject> doomedRef(doomed);
  engine.scene()->destroy(*doomed, 0.1f);

  engine.runFrames(60);
  EXPECT_FALSE(scaledWaitOver);
  EXPECT_TRUE(realWaitOver);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  EXPECT_TRUE(doomedRef) << "a delayed destroy counts scaled time";
  EXPECT_EQ(engine.time().deltaTime, 0);
  EXPECT_NEAR(engine.time().unscaledDeltaTime, kFrame, 1e-7);

  engine.setTimeScale(1);
  // The 0.5 s wait and tween need 30 frames; one more leaves room for rounding. The destroy after
  // 0.1 s falls well within that.
  engine.runFrames(31);
  destroysDone += doomedRef ? 0 : 1;
  EXPECT_TRUE(scaledWaitOver);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(destroysDone, 1);
}

// Unlike time scale 0, the game's pause holds everything that moves, real-time waits and tweens
// too, and lets them go on where they stood; input still reaches the UI stage.
TEST_F(PhysicsSteps, GamePauseHoldsBothClocksAndEveryStageButInput) {
  Recorder* host = nullptr;
  int updates = 0, steps = 0;
  load([&](Scene& s) {
    host = recorder(*s.createObject("host"), "host");
    host->onUpdate = [&](Recorder&) { ++updates; };
    host->onFixed = [&](Recorder&) { ++steps; };
  });
  bool realWaitOver = false;
  host->startRoutine([](bool& done) -> Routine {
    co_await WaitForSecondsRealtime{0.5f};
    done = true;
  }(realWaitOver));
  float unscaled = 0;
  engine.tweens().to(*host, 0.5f, [&](float k) { unscaled = k; }).setUnscaled();
  engine.runFrames(15);  // a quarter of the way
  // Kept for exact comparison: a held clock adds nothing, so not even a rounding difference is
  // allowed.
  const float tweenAt = unscaled;
  const double real = engine.time().unscaledTime, scaled = engine.time().time;
  const int updatesBefore = updates, stepsBefore = steps;

  engine.setGamePaused(true);
  engine.input().keyPressed(Key::Space);
  // Two seconds of frames, four times the length of the wait and the tween, so a clock that still
  // ran would finish both.
  engine.runFrames(120);
  EXPECT_TRUE(engine.input().key(Key::Space)) << "input goes on";
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(steps, stepsBefore);
  EXPECT_FALSE(realWaitOver);
  EXPECT_EQ(unscaled, tweenAt);
  EXPECT_EQ(engine.time().unscaledTime, real);
  EXPECT_EQ(engine.time().time, scaled);

  engine.setGamePaused(false);
  // With the 15 frames before the pause this makes 29, one short of the 30 that 0.5 s takes. The
  // two frames after it bring the total to 31 and end the wait.
  engine.runFrames(14);
  EXPECT_FALSE(realWaitOver) << "the wait goes on where it stood, not from the wall clock";
  engine.runFrames(2);
  EXPECT_TRUE(realWaitOver);
  EXPECT_GT(updates, updatesBefore);
}

}  // namespace
}  // namespace tr::test
