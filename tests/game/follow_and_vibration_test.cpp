// The follow camera and the vibration bridge.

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

}  // namespace
}  // namespace tr::test
