// The follow camera and the vibration bridge.

#include <vector>

#include "tests/game/game_fixture.h"

namespace tr::test {
namespace {

using Follow = GameFixture;

// The follow speed is set close to zero so that smoothing would show as lag, yet one frame must
// put the camera exactly at the runner minus the offset. That offset is (0, 0, 0) - (0, 4, -6) =
// (0, -4, 6).
TEST_F(Follow, CameraKeepsItsOffsetRigidlyWhateverTheFollowSpeed) {
  load([](Scene&, Level& l) { l.follow->FollowSpeed = 0.01f; });
  const vec3 offset = level.follow->Distance_CarAndCamera;
  EXPECT_EQ(offset, level.runner->position() - vec3(0, 4, -6));
  level.runner->setLocalPosition({0, 0, 0.5f});
  frames(1);
  EXPECT_EQ(level.camera->position(), level.runner->position() - offset);
  // The camera never turns.
  const quat turn = level.camera->rotation();
  level.runner->setLocalPosition({1, 2, 3});
  frames(1);
  EXPECT_EQ(level.camera->position(), vec3(1, 2, 3) - offset);
  EXPECT_EQ(level.camera->rotation(), turn);
}

TEST_F(Follow, SwitchesToTheThrownCopyAtOnce) {
  load();
  Transform& thrown = level.gm->MainObject->transform();
  thrown.setParent(nullptr);
  thrown.setPosition({5, 1, 20});
  // The thrown copy is still inactive, so the follower has to work from its transform alone.
  // Clearing the flag must move the camera to (5, 5, 14) within one frame, without a blend from
  // the runner.
  level.follow->DoFollowPlayer = false;
  frames(1);
  EXPECT_EQ(level.camera->position(), vec3(5, 1, 20) - level.follow->Distance_CarAndCamera);
}

TEST_F(Follow, MusicHolderIsNewAfterEachLoad) {
  load();
  // A Ref turns false when its object is destroyed, which a raw pointer could not show after the
  // reload.
  Ref<AudioManager> first = AudioManager::Instance;
  engine.loadScene(0);
  engine.runFrame(kFrame);
  EXPECT_FALSE(first);
  EXPECT_TRUE(AudioManager::Instance);
}

TEST(Vibration, PulsesReachTheBoundDeviceInCallOrder) {
  // Declared outside the inner scope because the motor writes through this pointer, and the count
  // is checked again after the engine is gone.
  std::vector<int64_t> runs;
  {
    Engine engine;
    engine.service<VibrationDevice>().setMotor(std::make_unique<RecordingMotor>(&runs));
    Vibration::bind(engine);
    EXPECT_TRUE(Vibration::HasVibrator());
    Vibration::Vibrate(20);
    Vibration::Vibrate(10);
    EXPECT_EQ(runs, (std::vector<int64_t>{20, 10}));
  }
  // The binding ended with its engine: later pulses go nowhere and nothing breaks.
  EXPECT_FALSE(Vibration::bound());
  Vibration::Vibrate(20);
  Vibration::Cancel();
  EXPECT_FALSE(Vibration::HasVibrator());
  EXPECT_EQ(runs.size(), 2u);
}

using VibrationPattern = GameFlowFixture;

// A pattern reaches the motor as given: off and on lengths in turn, looping back to the step the
// repeat index names, so each on length is one pulse in the pattern's order.
TEST_F(VibrationPattern, RepeatsFromTheStepItsIndexNames) {
  struct Case {
    int repeat;
    std::vector<int64_t> pulses;  // the first six
  };
  // Off 0, on 30, off 50, on 40, off 50, on 20, off 50: 240 ms a round.
  const std::vector<int64_t> pattern = {0, 30, 50, 40, 50, 20, 50};
  load([](Scene& s) { s.createObject("Empty"); });  // patterns run with the engine's frames
  for (const Case& c : {Case{0, {30, 40, 20, 30, 40, 20}}, Case{1, {30, 40, 20, 30, 40, 20}},
                        Case{3, {30, 40, 20, 40, 20, 40}}, Case{5, {30, 40, 20, 20, 20, 20}}}) {
    pulses.clear();
    Vibration::Vibrate(pattern, c.repeat);
    engine.runFrames(75, 0.02f);  // 1.5 s: past the sixth pulse in every case
    Vibration::Cancel();
    ASSERT_GE(pulses.size(), 6u) << "repeat " << c.repeat;
    EXPECT_EQ(std::vector<int64_t>(pulses.begin(), pulses.begin() + 6), c.pulses)
        << "the pattern loops back to step " << c.repeat;
  }
}

}  // namespace
}  // namespace tr::test
