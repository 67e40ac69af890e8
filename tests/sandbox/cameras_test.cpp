// Camera rigs and the switcher: V and C cycling, focus and engine changes, the F1 panel, the
// orbit rig's Control freeze and ground test, the chase rig, and the fly camera.

#include <vector>

#include "platform/core/camera.h"
#include "sandbox/camera_free_look.h"
#include "sandbox/camera_target.h"
#include "sandbox/fly_camera_behaviour.h"
#include "sandbox/set_camera.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace tr::test {
namespace {

// Rigs: [0] chase, [1] orbit, [2] fly camera; cars with a controller but no body.
struct Rig {
  SetCamera* switcher = nullptr;
  std::vector<GameObject*> rigs;
  std::vector<CarInputController*> cars;
  CameraTarget* chase = nullptr;
  CameraFreeLook* orbit = nullptr;
  GameObject* ui = nullptr;
};

// Tests hand build to load as a callback, so the rigs, cars and switcher are wired before the
// first check.
class SwitcherTest : public SandboxTest {
 protected:
  Rig rig;

  // Cars stand 10 m apart along x, so car 1 is at (10, 0, 0), the position the C test expects the
  // switcher to take. The rigs go into the list in the order chase, orbit, fly, and currentCamera
  // is compared with that index.
  void build(Scene& s, int carCount, bool withUi) {
    for (int i = 0; i < carCount; ++i) {
      GameObject* go = s.createObject("Car");
      go->transform().setPosition(vec3(10.f * static_cast<float>(i), 0, 0));
      rig.cars.push_back(go->addComponent<CarInputController>());
    }
    GameObject* chase = s.createObject("Chase Rig");
    rig.chase = chase->addComponent<CameraTarget>();
    // Offset from the car: with the car at the origin the rig stands at (0, 2, -6), and with the
    // car at z 20 it settles at (0, 2, 14).
    rig.chase->_position = vec3(0, 2, -6);
    chase->addComponent<Camera>();
    GameObject* orbit = s.createObject("Orbit Rig");
    rig.orbit = orbit->addComponent<CameraFreeLook>();
    s.createObject("Camera", &orbit->transform())->addComponent<Camera>();
    GameObject* fly = s.createObject("Fly Camera");
    fly->addComponent<FlyCameraBehaviour>();
    fly->addComponent<Camera>();
    rig.rigs = {chase, orbit, fly};
    if (withUi) rig.ui = s.createObject("Help");

    GameObject* sw = s.createObject("Switcher");
    rig.switcher = sw->addComponent<SetCamera>();
    // The lists are filled after the component is added, so SetCamera's first choice of rig and
    // car has to come later than this point.
    for (GameObject* r : rig.rigs) rig.switcher->cameras.push_back(r);
    for (CarInputController* c : rig.cars) rig.switcher->cars.push_back(&c->gameObject());
    rig.switcher->ui = rig.ui;
  }
  // Index of the active rig, or -1 when none is active. A second active rig records a failure
  // without ending the scan, and the later index is returned.
  int activeRig() const {
    int active = -1;
    for (size_t i = 0; i < rig.rigs.size(); ++i)
      if (rig.rigs[i]->activeSelf()) {
        EXPECT_EQ(active, -1) << "two rigs active";
        active = static_cast<int>(i);
      }
    return active;
  }
};

TEST_F(SwitcherTest, AtCreationRigZeroAndCarZeroGetFocusAndNoEngineStops) {
  load([&](Scene& s) { build(s, 2, false); });
  EXPECT_EQ(activeRig(), 0);
  EXPECT_TRUE(rig.cars[0]->carInFocus);
  EXPECT_FALSE(rig.cars[1]->carInFocus);
  EXPECT_TRUE(rig.cars[0]->engineWorking);
  EXPECT_EQ(rig.switcher->carController.get(), rig.cars[0]);
  EXPECT_EQ(rig.chase->target.get(), &rig.cars[0]->transform());
  EXPECT_EQ(rig.orbit->target.get(), &rig.cars[0]->transform());
  EXPECT_EQ(rig.switcher->transform().position(), rig.cars[0]->transform().position());
}

TEST_F(SwitcherTest, VCyclesThreeRigs) {
  load([&](Scene& s) { build(s, 1, false); });
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    tap(Key::V);
    seen.push_back(rig.switcher->currentCamera);
    EXPECT_EQ(activeRig(), rig.switcher->currentCamera);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(SwitcherTest, SwitchingAwayFromTheOrbitRigFreesTheCursor) {
  load([&](Scene& s) { build(s, 1, false); });
  tap(Key::V);  // orbit
  frames(2);
  EXPECT_TRUE(engine.input().cursorLocked());
  EXPECT_FALSE(engine.input().cursorVisible());
  tap(Key::V);  // fly camera: locks the cursor as it starts, after the orbit rig let it go
  // Visibility alone is checked, because the fly camera takes the lock again for itself.
  EXPECT_TRUE(engine.input().cursorVisible());
  tap(Key::V);  // chase
  EXPECT_EQ(activeRig(), 0);
}

// With one car the next index wraps back to 0, so the car left and the car chosen are the same.
// Being left stops the engine, and being chosen does not start it again.
TEST_F(SwitcherTest, CWithOneCarReselectsItAndStopsItsEngine) {
  load([&](Scene& s) { build(s, 1, false); });
  ASSERT_TRUE(rig.cars[0]->engineWorking);
  tap(Key::C);
  EXPECT_EQ(rig.switcher->currentCar, 0);
  EXPECT_FALSE(rig.cars[0]->engineWorking);
  EXPECT_TRUE(rig.cars[0]->carInFocus);
  frames(30);
  EXPECT_FALSE(rig.cars[0]->engineWorking);
}

TEST_F(SwitcherTest, CMovesFocusAndTheRigsToTheNextCar) {
  load([&](Scene& s) { build(s, 2, false); });
  tap(Key::C);
  EXPECT_FALSE(rig.cars[0]->carInFocus);
  EXPECT_FALSE(rig.cars[0]->engineWorking);
  EXPECT_TRUE(rig.cars[1]->carInFocus);
  EXPECT_TRUE(rig.cars[1]->engineWorking);
  EXPECT_EQ(rig.chase->target.get(), &rig.cars[1]->transform());
  EXPECT_EQ(rig.switcher->transform().position(), vec3(10, 0, 0));
  tap(Key::C);
  EXPECT_EQ(rig.switcher->currentCar, 0);
  EXPECT_FALSE(rig.cars[0]->engineWorking);  // not restarted by the focus
}

TEST_F(SwitcherTest, F1TogglesThePanelAndDoesNothingWithoutOne) {
  load([&](Scene& s) { build(s, 1, true); });
  tap(Key::F1);
  EXPECT_FALSE(rig.ui->activeSelf());
  tap(Key::F1);
  EXPECT_TRUE(rig.ui->activeSelf());

  // With the pointer cleared, the key has no panel to act on. The second press left the panel
  // shown, so it must still be shown after this one.
  rig.switcher->ui = nullptr;
  tap(Key::F1);
  EXPECT_TRUE(rig.ui->activeSelf());
  EXPECT_EQ(activeRig(), 0);
}

// ---------------------------------------------------------------- chase rig

TEST_F(SwitcherTest, ChaseRigStartsAtItsOffsetAndClosesOnTheOffsetPoint) {
  load([&](Scene& s) { build(s, 1, false); });
  rig.chase->speed = 5;
  Transform& chase = rig.chase->transform();
  EXPECT_EQ(chase.position(), vec3(0, 2, -6));

  // The goal moves from (0, 2, -6) to (0, 2, 14), a gap of 20 m, so the first step should carry
  // the rig 2 m, to z -4.
  rig.cars[0]->transform().setPosition(vec3(0, 0, 20));
  frames(1);
  // One step closes fixedDeltaTime × speed = 0.1 of the gap and aims at the car.
  EXPECT_NEAR(chase.position().z, -6 + 0.1f * 20, 1e-3f);
  EXPECT_EQ(rig.chase->cameraRotate.get(), &chase);
  // Two seconds are about 100 steps, and each multiplies what remains of the gap by 0.9: 18 ×
  // 0.9^100 is below 0.001 m, well inside the tolerance.
  frames(120);
  EXPECT_NEAR(glm::distance(chase.position(), vec3(0, 2, 14)), 0, 0.01f);
  vec3 toCar = glm::normalize(vec3(0, 0, 20) - chase.position());
  EXPECT_GT(glm::dot(chase.forward(), toCar), 0.999f);
}

TEST_F(SwitcherTest, ChaseRigAimsAtTheCarFromWhereItStands) {
  load([&](Scene& s) { build(s, 1, false); });
  rig.chase->speed = 5;
  Transform& chase = rig.chase->transform();
  frames(30);
  // Sideways, off the line of the offset: the rig turns towards the car before it moves.
  rig.cars[0]->transform().setPosition(vec3(15, 0, 3));
  // Saved before the step, because the aim is taken from here. A rig that moved first would stand
  // at (1.5, 2, -5.7), and its aim would give a dot product near 0.9994 with this direction, below
  // the 0.9999 limit.
  const vec3 from = chase.position();
  frames(1);
  EXPECT_GT(glm::dot(chase.forward(), glm::normalize(vec3(15, 0, 3) - from)), 0.9999f);
  EXPECT_NEAR(chase.position().x, from.x + 0.1f * (15 - from.x), 1e-3f);
}

// ---------------------------------------------------------------- orbit rig

class OrbitTest : public SandboxTest {
 protected:
  CameraFreeLook* orbit = nullptr;
  GameObject* target = nullptr;
  GameObject* camera = nullptr;

  // Leaves cameraGO unset, so the rig must find the child by itself. The child starts at height 1
  // with no distance; the rig keeps x and y and sets z from cameraDistance, as long as no ground
  // is in the way.
  void build(Scene& s) {
    target = s.createObject("Target");
    GameObject* go = s.createObject("Orbit Rig");
    orbit = go->addComponent<CameraFreeLook>();
    orbit->target = &target->transform();
    camera = s.createObject("Camera", &go->transform());
    camera->transform().setLocalPosition(vec3(0, 1, 0));
    camera->addComponent<Camera>();
  }
};

TEST_F(OrbitTest, FindsItsCameraAndPutsItAtTheDistance) {
  load([&](Scene& s) { build(s); });
  EXPECT_EQ(orbit->cameraGO.get(), camera);
  EXPECT_EQ(camera->transform().localPosition(), vec3(0, 1, -5));
  axis("Mouse ScrollWheel", 1);
  frames(1);
  EXPECT_EQ(orbit->cameraDistance, -4);
  EXPECT_EQ(camera->transform().localPosition(), vec3(0, 1, -4));
}

TEST_F(OrbitTest, TurnsWithTheMouseWithoutRoll) {
  load([&](Scene& s) { build(s); });
  // Pitch first: a yaw about the pitched rig's own up axis would roll it.
  axis("Mouse Y", 5);
  frames(3);
  EXPECT_GT(orbit->transform().forward().y, 0.1f);  // mouse up looks up
  axis("Mouse Y", 0);
  axis("Mouse X", 3);
  frames(2);  // two physics steps at 60 frames per second and 0.02 s steps: 1 or 2 steps
  const vec3 e = orbit->transform().eulerAngles();
  // The limit is just under the 3 degrees of one step, so the check holds whether one or two steps
  // ran.
  EXPECT_GT(e.y, 2.9f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
  EXPECT_NEAR(orbit->transform().right().y, 0, 1e-4f);
  EXPECT_TRUE(engine.input().cursorLocked());
  EXPECT_FALSE(engine.input().cursorVisible());
}

TEST_F(OrbitTest, LeftControlFreezesTurningScrollAndGroundTestButKeepsFollowing) {
  load([&](Scene& s) { build(s); });
  engine.input().keyPressed(Key::LeftControl);
  axis("Mouse X", 10);
  axis("Mouse ScrollWheel", 1);
  // Turn and scroll inputs are live while the target moves, so the test separates what freezes
  // (rotation and distance) from what goes on (position).
  target->transform().setPosition(vec3(3, 0, 4));
  const quat before = orbit->transform().rotation();
  frames(5);
  EXPECT_EQ(orbit->transform().position(), vec3(3, 0, 4));
  EXPECT_EQ(orbit->transform().rotation(), before);
  EXPECT_EQ(orbit->cameraDistance, -5);
  EXPECT_FALSE(engine.input().cursorLocked());
  EXPECT_TRUE(engine.input().cursorVisible());
}

TEST_F(OrbitTest, GroundBetweenPivotAndCameraPullsTheCameraIn) {
  load([&](Scene& s) {
    build(s);
    // The box is centred at z -3 and is 0.5 m deep, so its near face is at -2.75, between the
    // pivot and the camera's unobstructed place at z -5.
    ground(s, vec3(0, 1, -3), vec3(4, 4, 0.5f));  // a wall 3 m behind the pivot
  });
  frames(3);
  // The camera sits just in front of the wall's near face (z -2.75), 0.1 m nearer the pivot.
  EXPECT_NEAR(camera->transform().localPosition().z, -2.75f + 0.1f, 0.02f);
  // On a hit the camera is placed on the rig's own z axis, so the height of 1 it has when
  // unobstructed is dropped.
  EXPECT_EQ(camera->transform().localPosition().x, 0);
  EXPECT_EQ(camera->transform().localPosition().y, 0);
  EXPECT_NEAR(orbit->rayHit.distance, 2.75f, 0.3f);
}

TEST_F(OrbitTest, OnlyGroundPullsTheCameraIn) {
  load([&](Scene& s) {
    build(s);
    GameObject* wall = ground(s, vec3(0, 1, -3), vec3(4, 4, 0.5f));
    // The ground test goes by layer: the wall has the place and size of the one in the test
    // before, yet the camera keeps its full distance and its height.
    wall->layer = Layers::kDefault;  // the same wall, not ground
  });
  frames(3);
  EXPECT_EQ(camera->transform().localPosition(), vec3(0, 1, -5));
}

// ---------------------------------------------------------------- fly camera

using FlyCameraTest = SandboxTest;

TEST_F(FlyCameraTest, PitchStopsAtNinetyDegreesEitherWay) {
  FlyCameraBehaviour* fly = nullptr;
  load([&](Scene& s) { fly = s.createObject("Fly")->addComponent<FlyCameraBehaviour>(); });
  EXPECT_TRUE(engine.input().cursorLocked());
  axis("Mouse Y", 100);
  frames(10);
  EXPECT_EQ(fly->rotationY, 90);
  const vec3 f = fly->transform().forward();
  EXPECT_NEAR(f.y, 1, 1e-4f);  // looking straight up
  axis("Mouse Y", -100);
  frames(20);
  EXPECT_EQ(fly->rotationY, -90);
  axis("Mouse X", 6);
  frames(1);
  // An axis value of 6 at 90 degrees per second for one frame of 1/60 s gives 9 degrees.
  EXPECT_NEAR(fly->rotationX, 6 * 90 * kFrame, 1e-4f);  // yaw is unbounded
}

struct SpeedCase {
  const char* name;
  std::vector<Key> held;
  float speed;  // m/s along the forward axis at "Vertical" 1
};

class FlySpeedTest : public SandboxTest, public ::testing::WithParamInterface<SpeedCase> {};

// The camera starts at the origin facing +z, so z after one frame is speed × kFrame: 10 m/s gives
// about 0.167 m. Control means a quarter of that speed, Shift three times, and Shift wins when
// both are held.
TEST_P(FlySpeedTest, MovesAtTheSpeedOfTheKeysHeld) {
  FlyCameraBehaviour* fly = nullptr;
  load([&](Scene& s) { fly = s.createObject("Fly")->addComponent<FlyCameraBehaviour>(); });
  for (Key k : GetParam().held) engine.input().keyPressed(k);
  axis("Vertical", 1);
  frames(1);
  EXPECT_NEAR(fly->transform().position().z, GetParam().speed * kFrame, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FlySpeedTest,
    ::testing::Values(SpeedCase{"Normal", {}, 10},
                      SpeedCase{"LeftControl", {Key::LeftControl}, 2.5f},
                      SpeedCase{"RightControl", {Key::RightControl}, 2.5f},
                      SpeedCase{"RightShift", {Key::RightShift}, 30},
                      SpeedCase{"ShiftBeatsControl", {Key::LeftShift, Key::LeftControl}, 30}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FlyCameraTest, StrafesAlongItsOwnRightAfterAYaw) {
  FlyCameraBehaviour* fly = nullptr;
  load([&](Scene& s) { fly = s.createObject("Fly")->addComponent<FlyCameraBehaviour>(); });
  // Written straight to the field: the rotation is rebuilt from rotationX before the move, so one
  // frame is enough for the strafe to follow it.
  fly->rotationX = 90;  // yawed a quarter turn: forward is +x, right is -z
  axis("Horizontal", 1);
  frames(1);
  EXPECT_NEAR(fly->transform().position().z, -10 * kFrame, 1e-5f);
  EXPECT_NEAR(fly->transform().position().x, 0, 1e-5f);
  axis("Horizontal", 0);
  axis("Vertical", 1);
  frames(1);
  EXPECT_NEAR(fly->transform().position().x, 10 * kFrame, 1e-5f);
}

TEST_F(FlyCameraTest, QClimbsEsinksAndEndTogglesTheCursorLock) {
  FlyCameraBehaviour* fly = nullptr;
  load([&](Scene& s) { fly = s.createObject("Fly")->addComponent<FlyCameraBehaviour>(); });
  engine.input().keyPressed(Key::Q);
  // One second of climbing at 4 m/s; the half second of E below then takes 2 m off again.
  frames(60);
  EXPECT_NEAR(fly->transform().position().y, 4, 1e-3f);
  engine.input().keyReleased(Key::Q);
  engine.input().keyPressed(Key::E);
  frames(30);
  EXPECT_NEAR(fly->transform().position().y, 2, 1e-3f);
  tap(Key::End);
  EXPECT_FALSE(engine.input().cursorLocked());
  tap(Key::End);
  EXPECT_TRUE(engine.input().cursorLocked());
}

}  // namespace
}  // namespace tr::test
