// The trailer's push and wheel models, which follow the truck's state, and the pose follower.

#include "sandbox/double_transform_object.h"
#include "sandbox/trailer.h"
#include "tests/sandbox/sandbox_fixture.h"
#include "tests/support/expect_near.h"

namespace tr::test {
namespace {

// A trailer floating free of the ground (no gravity), so its wheels stand still unless pushed.
class TrailerTest : public SandboxTest {
 protected:
  // These stay null or empty until build() runs inside the load() callback, so a test may use them
  // only after load().
  Trailer* trailer = nullptr;
  CarInputController* truck = nullptr;
  std::vector<WheelCollider*> wheels;
  std::vector<GameObject*> models;

  // Truck flags are set by hand in the tests, so the truck gets only its controller: no body,
  // wheels or clips.
  void build(Scene& s) {
    truck = s.createObject("Truck")->addComponent<CarInputController>();
    GameObject* go = s.createObject("Trailer");
    go->transform().setPosition(vec3(0, 5, 0));
    auto* body = go->addComponent<Rigidbody>();
    body->mass = 400;
    body->useGravity = false;
    go->addComponent<BoxCollider>()->size = vec3(2, 0.5f, 3);
    GameObject* com = s.createObject("COM", &go->transform());
    com->transform().setLocalPosition(vec3(0, -0.2f, 0.5f));
    trailer = go->addComponent<Trailer>();
    trailer->COM = com;
    trailer->truckController = truck;
    // The order matters: index 0 is the wheel at x = -1 and index 1 the one at x = 1, in the
    // fixture's lists as in the trailer's.
    for (float x : {-1.f, 1.f}) {
      GameObject* w = s.createObject("Trailer Wheel", &go->transform());
      w->transform().setLocalPosition(vec3(x, 0, -1));
      auto* wc = w->addComponent<WheelCollider>();
      // A centre offset other than zero lets the step test tell a model placed with the offset
      // taken off from one placed on the bare pose.
      wc->center = vec3(0, 0.1f, 0);
      GameObject* m = s.createObject("Trailer Wheel Model", &go->transform());
      // A parking spot far from any wheel, so a model still exactly here was not moved. The models
      // are children of the trailer, so this also needs the trailer itself to stay still.
      m->transform().setPosition(vec3(50, 50, 50));
      wheels.push_back(wc);
      models.push_back(m);
      trailer->wheelColliders.push_back(wc);
      trailer->wheelObjects.push_back(m);
    }
  }
};

TEST_F(TrailerTest, TakesItsCentreOfMassFromTheMarker) {
  load([&](Scene& s) { build(s); });
  EXPECT_EQ(trailer->rb.get(), trailer->getComponent<Rigidbody>());
  EXPECT_EQ(trailer->rb->centerOfMass(), vec3(0, -0.2f, 0.5f));
}

struct TrailerCase {
  const char* name;
  bool engineWorking, carInFocus;
  float vertical;
  float pushed;  // motor torque of wheel 1 after the first step
  bool modelsMove;
};

class TrailerStepTest : public TrailerTest, public ::testing::WithParamInterface<TrailerCase> {};

TEST_P(TrailerStepTest, PushesAndMovesModelsOnlyWhileTheTruckRunsInFocus) {
  const TrailerCase& c = GetParam();
  load([&](Scene& s) { build(s); });
  // Set after load(), so these values replace whatever start-up left in the flags.
  truck->engineWorking = c.engineWorking;
  truck->carInFocus = c.carInFocus;
  axis("Vertical", c.vertical);
  // Just one step: the push ends once the wheel turns, so later steps could read 0 even in the
  // pushing cases.
  frames(1);  // one physics step
  EXPECT_EQ(wheels[1]->motorTorque, c.pushed);
  EXPECT_EQ(wheels[0]->motorTorque, 0);
  const bool moved = models[0]->transform().position() != vec3(50, 50, 50);
  EXPECT_EQ(moved, c.modelsMove);
  // The trailer is unrotated and the wheel has had one step to turn, so taking the offset off
  // along world y matches the model's local frame within the tolerance.
  if (moved) {
    vec3 pos;
    quat rot;
    wheels[0]->getWorldPose(pos, rot);
    // On the pose, less the centre offset in the model's local frame.
    EXPECT_NEAR(glm::distance(models[0]->transform().position(), pos - vec3(0, 0.1f, 0)), 0, 1e-3f);
  }
}

// The torque equals the axis value, sign included: -0.8 gives -0.8. An input of 0.01 is too small
// to push, yet the models still move, so the two are decided separately. The last two cases each
// clear one truck flag, which stops both.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrailerStepTest,
    ::testing::Values(TrailerCase{"Pushes", true, true, 0.5f, 0.5f, true},
                      TrailerCase{"PushesBackwards", true, true, -0.8f, -0.8f, true},
                      TrailerCase{"SmallInputNoPush", true, true, 0.01f, 0, true},
                      TrailerCase{"EngineStarting", false, true, 0.5f, 0, false},
                      TrailerCase{"OtherCarSelected", true, false, 0.5f, 0, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TrailerTest, PushStopsOnceThePushedWheelTurns) {
  load([&](Scene& s) { build(s); });
  truck->engineWorking = truck->carInFocus = true;
  axis("Vertical", 1);
  frames(1);
  // Proves the push began, so the 0 below means it stopped rather than never started.
  ASSERT_EQ(wheels[1]->motorTorque, 1);
  frames(3);  // the free wheel spins up under the torque
  // Precondition for the last check: the wheel must really be turning, in either direction.
  ASSERT_GE(std::fabs(wheels[1]->rpm()), 0.001f);
  EXPECT_EQ(wheels[1]->motorTorque, 0);
}

// ---------------------------------------------------------------- follower

class FollowerTest : public SandboxTest {
 protected:
  DoubleTransformObject* follower = nullptr;
  GameObject* original = nullptr;
  GameObject* parent = nullptr;

  void build(Scene& s, bool withParent) {
    original = s.createObject("Original");
    original->transform().setPosition(vec3(1, 2, 3));
    original->transform().setRotation(angleAxis(90, kUp));
    if (withParent) {
      parent = s.createObject("Parent");
      parent->transform().setRotation(angleAxis(-90, vec3(0, 0, 1)));
    }
    // Without withParent the parent member is still null, which makes the follower a root object.
    GameObject* go = s.createObject("Follower", parent ? &parent->transform() : nullptr);
    follower = go->addComponent<DoubleTransformObject>();
    follower->originalObject = &original->transform();
    follower->offset = vec3(0, 1, 0);
  }
};

TEST_F(FollowerTest, OffsetRunsAlongWorldAxesWithoutAParentNotTheOriginals) {
  load([&](Scene& s) { build(s, false); });
  expectNear(follower->transform().position(), vec3(1, 3, 3));
  // The first turn was about the up axis, which leaves an upward offset unchanged. This one would
  // carry it onto +z, giving (1, 2, 4) if the offset followed the original's axes.
  original->transform().setRotation(angleAxis(90, vec3(1, 0, 0)));  // tips the original over
  frames(1);
  expectNear(follower->transform().position(), vec3(1, 3, 3));
  // Unit vectors with a dot product of 1 point the same way: the rotation is followed though the
  // offset ignores it.
  EXPECT_NEAR(glm::dot(follower->transform().forward(), original->transform().forward()), 1, 1e-5f);
}

TEST_F(FollowerTest, OffsetRunsAlongTheParentsAxes) {
  load([&](Scene& s) { build(s, true); });
  // The parent turns local +y onto world +x.
  expectNear(follower->transform().position(), vec3(2, 2, 3));
  // The original's up is still world +y. Had its rotation been applied on top of the parent's, the
  // follower's up would be world +x.
  expectNear(follower->transform().up(), original->transform().up());
}

}  // namespace
}  // namespace tr::test
