// Touch steering and the run, through the real frame loop and pointer input as a finger gives it.

#include "platform/audio/audio_tweens.h"
#include "tests/game/game_fixture.h"

namespace tr::test {
namespace {

class Run : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    load();
  }
  vec2 screen() const { return engine.screenSize(); }
  float steerX() const { return level.steer->transform().localPosition().x; }
  float runnerZ() const { return level.runner->localPosition().z; }
};

TEST_F(Run, BeforeTheFirstPressTheRunnerStandsAndThePanelIsHidden) {
  frames(30);
  EXPECT_EQ(runnerZ(), 0.f);
  EXPECT_FALSE(level.gm->EnergyPanel->activeSelf());
  EXPECT_FALSE(level.gm->CanRun);
}

TEST_F(Run, FirstPressStartsTheRunHidesTheHintAndLowersTheMusic) {
  level.music->volume = 1;
  press(screen() * 0.5f);
  EXPECT_TRUE(level.steer->isStarted);
  EXPECT_TRUE(level.steer->isTouch);
  EXPECT_TRUE(level.gm->CanRun);
  EXPECT_FALSE(level.hint->activeSelf());
  EXPECT_TRUE(level.gm->EnergyPanel->activeSelf());
  EXPECT_EQ(level.animator->currentState(), "Run");
  seconds(0.6f);
  EXPECT_NEAR(level.music->volume, 0.1f, 1e-4f);
  release(screen() * 0.5f);
  EXPECT_FALSE(level.steer->isTouch);
  // A later press only marks the finger down.
  level.hint->setActive(true);
  press(screen() * 0.5f);
  EXPECT_TRUE(level.steer->isTouch);
  EXPECT_TRUE(level.hint->activeSelf());
}

TEST_F(Run, TheRunnerAdvancesHalfAUnitAFrameAtFullSpeedAndThePanelTracksIt) {
  press(screen() * 0.5f);
  const float z0 = runnerZ();
  frames(10);
  EXPECT_NEAR(runnerZ() - z0, 5.f, 1e-4f);
  EXPECT_EQ(level.runner->localPosition().x, 0.f);
  Camera* cam = engine.mainCamera();
  vec3 expected = cam->worldToScreenPoint(level.gm->EnergybarWorldObject->position());
  vec3 panel = level.gm->EnergyPanel->transform().position();
  // The panel is placed during the update pass; the camera may move later in the same frame.
  EXPECT_NEAR(panel.x, expected.x, 1.f);
  EXPECT_NEAR(panel.y, expected.y, 40.f);
  EXPECT_EQ(panel.z, 0.f);
}

// The run step is per frame: longer or shorter frames, or the game hidden (time scale 0), do
// not change how far one frame takes the runner.
TEST_F(Run, TheRunStepIsPerFrameWhateverTheFrameTimeOrTimeScale) {
  press(screen() * 0.5f);
  struct Case {
    float frameTime, timeScale;
  };
  for (Case c : {Case{1.f / 30, 1}, Case{1.f / 120, 1}, Case{0.05f, 1}, Case{kFrame, 0},
                 Case{kFrame, 0.5f}}) {
    engine.setTimeScale(c.timeScale);
    const float z0 = runnerZ();
    engine.runFrames(4, c.frameTime);
    EXPECT_NEAR(runnerZ() - z0, 2.f, 1e-4f)
        << "frame time " << c.frameTime << ", time scale " << c.timeScale;
  }
}

// The steering's smoothing follows the scaled frame time: t = speed x scaled frame time.
TEST_F(Run, SteeringSmoothingFollowsTheScaledFrameTime) {
  struct Case {
    float frameTime, timeScale;
  };
  vec2 p = screen() * 0.5f;
  press(p);
  for (Case c : {Case{kFrame, 1}, Case{1.f / 30, 1}, Case{1.f / 120, 1}, Case{kFrame, 0.5f},
                 Case{kFrame, 0}}) {
    engine.setTimeScale(c.timeScale);
    const float x0 = steerX();
    p.x += screen().x * 0.05f;
    engine.input().pointerMoved(p);
    engine.runFrame(c.frameTime);
    const float t = std::min(1.f, level.steer->speed * c.frameTime * c.timeScale);
    EXPECT_NEAR(steerX() - x0, 20 * 0.05f * t, 1e-4f)
        << "frame time " << c.frameTime << ", time scale " << c.timeScale;
  }
}

// Off the touch pad (its release seen) the steering stops, though the pointer is still held and
// moving elsewhere on the screen.
TEST_F(Run, NoSteeringWithoutAFingerOnThePad) {
  vec2 p = screen() * 0.5f;
  press(p);
  drag(p + vec2(20, 0));
  ASSERT_GT(steerX(), 0.f);
  level.steer->OnTouchLeave();
  const float x = steerX();
  for (int i = 1; i <= 5; ++i) drag(p + vec2(20 + 30 * i, 0));
  EXPECT_EQ(steerX(), x);
}

TEST_F(Run, RunSpeedIsClampedToOne) {
  level.gm->RunSpeed = 3;
  press(screen() * 0.5f);
  const float z0 = runnerZ();
  frames(4);
  EXPECT_NEAR(runnerZ() - z0, 2.f, 1e-4f);
}

TEST_F(Run, DragSteersWithinTheClampAndStopsWhenTheFingerStops) {
  vec2 p = screen() * 0.5f;
  press(p);
  // A long drag to the right brings the node up to the clamp and never beyond.
  for (int i = 0; i < 40; ++i) {
    p.x += screen().x * 0.05f;
    drag(p);
    EXPECT_LE(steerX(), level.steer->clampvalue + 1e-5f);
  }
  EXPECT_NEAR(steerX(), 3.f, 0.05f);
  // A finger held still moves nothing.
  const float held = steerX();
  frames(10);
  EXPECT_EQ(steerX(), held);
  // Back left it moves again from where it is.
  p.x -= screen().x * 0.1f;
  drag(p);
  EXPECT_NEAR(steerX(), held - 20 * 0.1f * (10 * kFrame), 1e-3f);
  // Lifting the finger ends all sideways motion at once.
  release(p);
  const float left = steerX();
  engine.input().pointerMoved(p + vec2(100, 0));
  frames(5);
  EXPECT_EQ(steerX(), left);
}

TEST_F(Run, AFullWidthSwipeAtSpeedTenMovesAboutThreeUnitsHoweverFast) {
  for (int steps : {1, 6, 30}) {
    level.steer->transform().setLocalPosition({-2, 0, 0});
    level.steer->clampvalue = 30;  // the target (x + 20 dx) stays inside the range
    vec2 p{0, 400};
    press(p);
    for (int i = 1; i <= steps; ++i) drag({screen().x * i / steps, 400});
    release({screen().x, 400});
    EXPECT_NEAR(steerX() - -2.f, 20.f / 6.f, 1e-3f) << steps << " steps";
  }
}

TEST_F(Run, AFullStepWhenSpeedTimesFrameTimeReachesOne) {
  level.steer->speed = 60;  // t = 1 at 60 frames a second
  vec2 p = screen() * 0.5f;
  press(p);
  drag(p + vec2(screen().x * 0.05f, 0));
  EXPECT_NEAR(steerX(), 1.f, 1e-4f);
}

TEST_F(Run, KnockBackFreezesSteeringMovesBackSixUnitsThenResumes) {
  vec2 p = screen() * 0.5f;
  press(p);
  frames(20);
  const float z = runnerZ();
  level.gm->goBackLittel();
  EXPECT_TRUE(level.steer->isIntrupted);
  EXPECT_FALSE(level.gm->CanRun);
  EXPECT_EQ(level.animator->currentState(), "Knock Back");
  // The finger moves during the knock-back: nothing steers.
  const float x = steerX();
  drag(p + vec2(100, 0));
  EXPECT_EQ(steerX(), x);
  seconds(0.5f);
  EXPECT_NEAR(runnerZ(), z - 3.f, 0.15f);
  seconds(0.55f);
  EXPECT_TRUE(level.gm->CanRun);
  EXPECT_FALSE(level.steer->isIntrupted);
  EXPECT_EQ(level.animator->currentState(), "Run");
  // Still held: the first steered frame takes the whole movement since the last steered frame.
  drag(p + vec2(100, 0));
  EXPECT_GT(steerX(), x);
}

// The knock-back's move runs on scaled time: hidden by the SDK, the runner waits where it is.
TEST_F(Run, TheKnockBackWaitsWhileTheGameIsHidden) {
  press(screen() * 0.5f);
  frames(20);
  const float z = runnerZ();
  level.gm->goBackLittel();
  seconds(0.5f);
  const float halfway = runnerZ();
  EXPECT_NEAR(halfway, z - 3.f, 0.15f);
  engine.setTimeScale(0);
  seconds(2);
  EXPECT_EQ(runnerZ(), halfway);
  EXPECT_TRUE(level.steer->isIntrupted);
  EXPECT_FALSE(level.gm->CanRun);
  engine.setTimeScale(1);
  seconds(0.55f);
  EXPECT_TRUE(level.gm->CanRun);
  EXPECT_FALSE(level.steer->isIntrupted);
}

TEST_F(Run, ASecondKnockBackStartsAnotherMoveFromWhereTheRunnerIs) {
  press(screen() * 0.5f);
  frames(20);
  const float z = runnerZ();
  level.gm->goBackLittel();
  seconds(0.5f);
  level.gm->goBackLittel();  // from z - 3, to z - 9
  seconds(0.55f);
  // The first completion lets the run resume while the second move still pulls back.
  EXPECT_TRUE(level.gm->CanRun);
  EXPECT_FALSE(level.steer->isIntrupted);
  seconds(0.45f);
  EXPECT_NEAR(runnerZ(), z - 9.f, 1.f);
}

TEST_F(Run, RunEndStopsTheRunnerHidesThePadAndSlidesThePanelHome) {
  press(screen() * 0.5f);
  frames(10);
  level.gm->DoEndRun_TheCharacter();
  EXPECT_TRUE(level.gm->RunEnd);
  EXPECT_FALSE(level.gm->CanRun);
  EXPECT_TRUE(level.steer->isEnded);
  EXPECT_FALSE(level.touchpad->activeSelf());
  EXPECT_EQ(level.animator->currentState(), "Throw");
  seconds(1.05f);
  EXPECT_EQ(level.gm->EnergyPanel->transform().localPosition(), vec3(0));
  // The runner walked to the throw depth and goes no further.
  EXPECT_NEAR(level.runner->position().z, 40.f, 1e-3f);
  frames(10);
  EXPECT_NEAR(level.runner->position().z, 40.f, 1e-3f);
}

}  // namespace
}  // namespace tr::test
