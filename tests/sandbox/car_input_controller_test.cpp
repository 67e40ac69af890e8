// The car: throttle ramp per frame, the torque decisions per physics step, engine start, and the
// wheels it leaves alone.

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace tr::test {
namespace {

// ---------------------------------------------------------------- throttle ramp

using ThrottleTest = SandboxTest;

TEST_F(ThrottleTest, RampsAHundredthPerFrameOvershootsOnceThenHoldsOne) {
  CarInputController* car = nullptr;
  load([&](Scene& s) { car = s.createObject("Car")->addComponent<CarInputController>(); });
  car->OnAcceleratorDown("Forward");
  EXPECT_TRUE(car->carInFocus);
  EXPECT_TRUE(car->IsForward);

  std::vector<float> ramp;
  for (int i = 0; i < 110; ++i) {
    frames(1);
    ramp.push_back(car->SpeedUpOffset);
  }
  EXPECT_NEAR(ramp[0], 0.01f, 1e-6f);
  EXPECT_NEAR(ramp[49], 0.5f, 1e-4f);
  size_t top = 0;
  while (top < ramp.size() && ramp[top] < 1) ++top;
  ASSERT_LT(top, ramp.size()) << "the throttle never reached 1 in " << ramp.size() << " frames";
  EXPECT_NEAR(static_cast<float>(top), 99, 1);  // about 100 frames
  EXPECT_LE(ramp[top], 1.01f);
  if (ramp[top] > 1 && top + 1 < ramp.size()) {
    EXPECT_EQ(ramp[top + 1], 1.f);  // the overshoot lasts one frame
  }
  EXPECT_EQ(ramp.back(), 1.f);

  car->OnAcceleratorUp("Forward");
  EXPECT_EQ(car->SpeedUpOffset, 0);
  EXPECT_FALSE(car->carInFocus);
  EXPECT_FALSE(car->IsForward);
  frames(5);
  EXPECT_EQ(car->SpeedUpOffset, 0);
}

TEST_F(ThrottleTest, RampsPerFrameWhateverTheFrameTime) {
  CarInputController* car = nullptr;
  load([&](Scene& s) { car = s.createObject("Car")->addComponent<CarInputController>(); });
  car->OnAcceleratorDown("Forward");
  // 50 frames × 0.01 = 0.5, although they last 1.67 s here against 0.83 s at 60 frames per second.
  engine.runFrames(50, 1.f / 30.f);  // half as many frames a second: the same 0.01 a frame
  EXPECT_NEAR(car->SpeedUpOffset, 0.5f, 1e-4f);
}

struct RampCase {
  const char* name;
  bool forward, backward, focus;
  float from, to;  // throttle before and after one frame
};

class ThrottleStepTest : public SandboxTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(ThrottleStepTest, OneFrame) {
  const RampCase& c = GetParam();
  CarInputController* car = nullptr;
  load([&](Scene& s) { car = s.createObject("Car")->addComponent<CarInputController>(); });
  car->IsForward = c.forward;
  car->IsBackward = c.backward;
  car->carInFocus = c.focus;
  car->SpeedUpOffset = c.from;
  frames(1);
  EXPECT_NEAR(car->SpeedUpOffset, c.to, 1e-6f);
}

// The direction flag picks the side of zero, and focus picks the way. Forward in focus climbs
// towards 1; out of focus it falls by 0.01 but not below 0, so -0.2 becomes 0 in one frame.
// Backward is the mirror image, and Forward takes precedence when both flags are set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThrottleStepTest,
    ::testing::Values(RampCase{"ForwardRises", true, false, true, 0.5f, 0.51f},
                      RampCase{"ForwardCapsAtOne", true, false, true, 1.005f, 1},
                      RampCase{"ForwardOutOfFocusFalls", true, false, false, 0.5f, 0.49f},
                      RampCase{"ForwardOutOfFocusStopsAtZero", true, false, false, -0.2f, 0},
                      RampCase{"BackwardFalls", false, true, true, -0.5f, -0.51f},
                      RampCase{"BackwardCapsAtMinusOne", false, true, true, -1.005f, -1},
                      RampCase{"BackwardOutOfFocusRises", false, true, false, -0.5f, -0.49f},
                      RampCase{"BackwardOutOfFocusStopsAtZero", false, true, false, 0.3f, 0},
                      RampCase{"ForwardWinsOverBackward", true, true, true, 0, 0.01f},
                      RampCase{"NoButtonKeepsIt", false, false, true, 0.3f, 0.3f}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ThrottleTest, OtherDirectionTextsSetNoFlagButTakeFocus) {
  CarInputController* car = nullptr;
  load([&](Scene& s) { car = s.createObject("Car")->addComponent<CarInputController>(); });
  // The text is compared with its case, so lower-case "forward" matches neither direction; focus
  // is taken all the same.
  car->OnAcceleratorDown("forward");
  EXPECT_TRUE(car->carInFocus);
  EXPECT_FALSE(car->IsForward || car->IsBackward);
}

// ---------------------------------------------------------------- engine

using EngineTest = SandboxTest;

TEST_F(EngineTest, WithoutClipsRunsFromTheFirstFrame) {
  TestCar c;
  load([&](Scene& s) { c = car(s, "Car", vec3(0)); });
  EXPECT_TRUE(c.car->engineWorking);
  EXPECT_FALSE(c.audio->isPlaying());
}

TEST_F(EngineTest, PlaysTheStartClipThenLoopsTheWorkingClip) {
  AudioClip& start = engine.assets().create<AudioClip>("start");
  start.samples.assign(44100 / 2, 0.f);  // 0.5 s
  AudioClip& working = engine.assets().create<AudioClip>("working");
  working.samples.assign(4410, 0.f);
  TestCar c;
  load([&](Scene& s) {
    c = car(s, "Car", vec3(0));
    c.car->StartEngineClip = &start;
    c.car->WorkingEngineClip = &working;
  });
  EXPECT_FALSE(c.car->engineWorking);
  EXPECT_EQ(c.audio->clip.get(), &start);
  EXPECT_TRUE(c.audio->isPlaying());
  frames(27);  // 0.46 s
  EXPECT_FALSE(c.car->engineWorking) << "the engine works only once its start clip has played";
  EXPECT_EQ(c.audio->clip.get(), &start);
  frames(6);  // 0.55 s
  EXPECT_TRUE(c.car->engineWorking);
  EXPECT_EQ(c.audio->clip.get(), &working);
  EXPECT_TRUE(c.audio->loop);
  EXPECT_TRUE(c.car->ReadyMove() == c.car->carInFocus);

  c.car->StopEngine();
  EXPECT_FALSE(c.car->engineWorking);
  EXPECT_FALSE(c.audio->isPlaying());
  frames(60);
  EXPECT_FALSE(c.car->engineWorking);  // nothing restarts it
}

TEST_F(EngineTest, TakesItsCentreOfMassFromTheMarker) {
  TestCar c;
  load([&](Scene& s) { c = car(s, "Car", vec3(0)); });
  EXPECT_EQ(c.body->centerOfMass(), vec3(0, 0.3f, 0));
}

// ---------------------------------------------------------------- torque per wheel

struct TorqueCase {
  const char* name;
  // A value of -1 puts even a car at rest above the limit, so no run-up is needed.
  float maxSpeed;
  float startClipSeconds;  // 0: the engine runs at once
  bool handBrake;
  bool expectMotor;  // the powered wheels get motor torque
};

class TorqueTest : public SandboxTest, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(TorqueTest, SteersAndBrakesButDrivesOnlyWhenAllowed) {
  const TorqueCase& c = GetParam();
  AudioClip& start = engine.assets().create<AudioClip>("start");
  start.samples.assign(static_cast<size_t>(c.startClipSeconds * 44100), 0.f);
  TestCar t;
  load([&](Scene& s) {
    ground(s);
    t = car(s, "Car", vec3(0, 0.2f, 0));
    t.car->maxSpeed = c.maxSpeed;
    if (c.startClipSeconds > 0) t.car->StartEngineClip = &start;
  });
  t.car->carInFocus = true;
  t.car->IsForward = true;
  // Full throttle from the start skips the ramp of about 100 frames, and with forward and focus
  // set the ramp keeps it at 1, so the motor torque is exactly 1 × 400.
  t.car->SpeedUpOffset = 1;
  axis("Horizontal", 0.5f);
  axis("Jump", c.handBrake ? 1.f : 0.f);
  // Ten frames are about 0.17 s, well inside the 2 s start clip, so the engine in those cases is
  // still starting.
  frames(10);

  EXPECT_EQ(t.wheels[0]->steerAngle, 15);
  EXPECT_EQ(t.wheels[2]->steerAngle, 0);
  // Wheels 2 and 3 carry the power. Motor and hand brake are set independently: with the brake on,
  // the motor torque stays 400 and a brake torque of 1500 is added.
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(t.wheels[i]->motorTorque, c.expectMotor ? 400 : 0) << i;
    EXPECT_EQ(t.wheels[i]->brakeTorque, c.handBrake ? 1500 : 0) << i;
  }
  EXPECT_EQ(t.wheels[0]->motorTorque, 0);  // no power share
}

INSTANTIATE_TEST_SUITE_P(Cases, TorqueTest,
                         ::testing::Values(TorqueCase{"Driving", 30, 0, false, true},
                                           TorqueCase{"HandBrakeLeavesTheMotor", 30, 0, true, true},
                                           TorqueCase{"AboveMaxSpeed", -1, 0, true, false},
                                           TorqueCase{"EngineStillStarting", 30, 2, true, false},
                                           TorqueCase{"EngineStillStartingNoBrake", 30, 2, false,
                                                      false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Runs after the car in each physics step and before the world steps, so it sees the torques
// the car has just set against the rpm the car read.
class TorqueProbe : public Behaviour<TorqueProbe> {
 public:
  struct Sample {
    float throttle, rpm, motor, brake, speed;
  };
  CarInputController* car = nullptr;
  WheelCollider* wheel = nullptr;
  std::vector<Sample> samples;
  void fixedUpdate() override {
    samples.push_back(
        {car->SpeedUpOffset, wheel->rpm(), wheel->motorTorque, wheel->brakeTorque, car->CarSpeed});
  }
};

// Above maxSpeed no wheel gets motor power; at or below it the powered wheels do. Held forward
// on the flat, a car with a low limit goes past it (the motor stops only once it is over) and
// coasts back under it, so every physics step is checked on one side of the limit or the other.
using TopSpeedTest = SandboxTest;

TEST_F(TopSpeedTest, NoMotorPowerAboveMaxSpeed) {
  TestCar t;
  TorqueProbe* probe = nullptr;
  load([&](Scene& s) {
    ground(s);
    t = car(s, "Car", vec3(0, 0.2f, 0));
    t.car->maxSpeed = 3;
    probe = s.createObject("Probe")->addComponent<TorqueProbe>();
    probe->car = t.car;
    probe->wheel = t.wheels[2];
  });
  t.car->OnAcceleratorDown("Forward");
  frames(300);
  int over = 0, under = 0;
  for (const auto& s : probe->samples) {
    if (s.throttle <= 0 || s.speed <= 0.5f) continue;
    if (s.speed > 3) {
      ++over;
      EXPECT_EQ(s.motor, 0) << "motor torque at " << s.speed << " m/s, over the 3 m/s limit";
    } else {
      ++under;
      EXPECT_GT(s.motor, 0) << "no motor torque at " << s.speed << " m/s, within the limit";
    }
  }
  EXPECT_GT(over, 0);
  EXPECT_GT(under, 0);
  EXPECT_LT(t.car->CarSpeed, 3.5f) << "the car's top speed is its maxSpeed";
}

struct TurnCase {
  const char* name;
  const char* first;  // the button held until the car rolls that way
  const char* then;   // the button pressed while it still rolls
};

class ReverseTest : public SandboxTest, public ::testing::WithParamInterface<TurnCase> {};

// Pressing the other direction while rolling brakes each wheel with brakePower (no motor) for as
// long as it still turns the old way, then drives it the new way (no brake).
TEST_P(ReverseTest, TheOtherWayWhileRollingBrakesUntilTheWheelStopsThenDrives) {
  const TurnCase& c = GetParam();
  // The sign lets one body serve both cases: multiplied by way, a speed or throttle in the new
  // direction is positive and one in the old direction negative.
  const float way = std::string_view(c.then) == "Forward" ? 1.f : -1.f;  // the new direction
  TestCar t;
  TorqueProbe* probe = nullptr;
  load([&](Scene& s) {
    ground(s);
    t = car(s, "Car", vec3(0, 0.2f, 0));
    // Made after the car, since the samples make sense when this fixedUpdate follows the car's in
    // the same step.
    probe = s.createObject("Probe")->addComponent<TorqueProbe>();
    probe->car = t.car;
    probe->wheel = t.wheels[2];
  });
  auto along = [&] { return way * glm::dot(t.body->velocity(), t.object->transform().forward()); };
  t.car->OnAcceleratorDown(c.first);
  frames(180);
  // The car must first roll faster than 1 m/s the old way, or there would be nothing to brake;
  // stopping here avoids misleading failures below.
  ASSERT_LT(along(), -1.f);
  t.car->OnAcceleratorUp(c.first);
  // The old button is released before the new one is pressed: release clears focus and throttle,
  // so in the other order the car would end up out of focus.
  t.car->OnAcceleratorDown(c.then);
  probe->samples.clear();
  frames(600);

  int braking = 0, driving = 0;
  for (const auto& s : probe->samples) {
    if (way * s.throttle <= 0) continue;  // the ramp's first frame may still read 0
    // Rolling within 0.01 rpm of zero counts as stopped. The edges differ: -0.01 already lets a
    // forward start drive, while 0.01 still brakes a reverse start.
    const bool turnsTheOldWay = way > 0 ? s.rpm < -0.01f : s.rpm >= 0.01f;
    if (turnsTheOldWay) {
      ++braking;
      EXPECT_EQ(s.motor, 0);
      EXPECT_EQ(s.brake, 1500);
    } else {
      ++driving;
      // The sign carries over: at throttle -0.5 the motor torque is -200.
      EXPECT_FLOAT_EQ(s.motor, s.throttle * 400);
      EXPECT_EQ(s.brake, 0);
    }
  }
  EXPECT_GT(braking, 0);
  EXPECT_GT(driving, 0);
  EXPECT_GT(along(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ReverseTest,
    ::testing::Values(TurnCase{"ReverseWhileRollingForward", "Forward", "Backward"},
                      TurnCase{"ForwardWhileRollingBackwards", "Backward", "Forward"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------- wheels left alone

using WheelModelTest = SandboxTest;

TEST_F(WheelModelTest, AnEntryWithoutAColliderIsSkippedWithItsModelAndThePitch) {
  GameObject* model = nullptr;
  CarInputController* car = nullptr;
  AudioSource* audio = nullptr;
  load([&](Scene& s) {
    GameObject* go = s.createObject("Car");
    go->transform().setPosition(vec3(0, 5, 0));
    auto* body = go->addComponent<Rigidbody>();
    body->useGravity = false;
    go->addComponent<BoxCollider>();
    audio = go->addComponent<AudioSource>();
    model = s.createObject("Loose Model");
    model->transform().setPosition(vec3(7, 7, 7));
    car = go->addComponent<CarInputController>();
    // The entry has a model but a null collider, and it is the sole wheel, so no other entry can
    // move the model or set the pitch.
    car->wheels.push_back(Wheels{nullptr, model, 30, 100});
  });
  car->carInFocus = true;
  audio->pitch = 0.5f;
  car->rb->setVelocity(vec3(0, 0, 5));
  frames(5);
  EXPECT_EQ(model->transform().position(), vec3(7, 7, 7));
  // At 5 m/s a car with working wheels would have pitch 1 + 0.03 × 5 = 1.15; here the value set by
  // hand stays, while CarSpeed is still measured.
  EXPECT_EQ(audio->pitch, 0.5f);
  EXPECT_NEAR(car->CarSpeed, 5, 1e-3f);
}

TEST_F(WheelModelTest, FollowTheirWheelsAndTheEnginePitchFollowsSpeed) {
  TestCar t;
  load([&](Scene& s) {
    ground(s);
    t = car(s, "Car", vec3(0, 0.2f, 0));
  });
  t.car->carInFocus = true;
  frames(30);
  vec3 pos;
  quat rot;
  t.wheels[1]->getWorldPose(pos, rot);
  // The pose of the step just taken, less the centre offset (0 here).
  EXPECT_NEAR(glm::distance(t.models[1]->transform().position(), pos), 0, 0.05f);
  EXPECT_NEAR(t.audio->pitch, 1 + 0.03f * glm::length(t.body->velocity()), 0.01f);

  // At speed the pitch rises 0.03 per m/s.
  t.car->OnAcceleratorDown("Forward");
  frames(240);
  const float speed = glm::length(t.body->velocity());
  ASSERT_GT(speed, 5.f);
  EXPECT_NEAR(t.audio->pitch, 1 + 0.03f * speed, 0.01f);
}

TEST_F(WheelModelTest, OutOfFocusAndRollingTheModelsFollowAndTheSteeringStays) {
  TestCar t;
  load([&](Scene& s) {
    ground(s);
    t = car(s, "Car", vec3(0, 0.2f, 0));
  });
  t.car->OnAcceleratorDown("Forward");
  axis("Horizontal", 0.5f);
  frames(120);
  t.car->OnAcceleratorUp("Forward");  // focus goes with the button
  axis("Horizontal", -1);             // ignored out of focus
  frames(30);
  // Speed is what keeps the models following once focus is gone; at rest they would stay put, as
  // the next test shows.
  ASSERT_GT(t.car->CarSpeed, 0.5f);
  EXPECT_EQ(t.wheels[0]->steerAngle, 15);  // the last steering angle, kept
  EXPECT_EQ(t.wheels[2]->motorTorque, 0);
  vec3 pos;
  quat rot;
  t.wheels[0]->getWorldPose(pos, rot);
  EXPECT_LT(glm::distance(t.models[0]->transform().position(), pos), 0.05f);
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // ignored.
  EXPECT_GT(std::abs(glm::dot(t.models[0]->transform().rotation(), rot)),
            0.99f);  // a step behind at most
}

TEST_F(WheelModelTest, ACarAtRestOutOfFocusKeepsItsModelsWhereTheyAre) {
  TestCar t;
  load([&](Scene& s) {
    t = car(s, "Car", vec3(0, 3, 0));
    t.body->useGravity = false;
  });
  // This is a place no wheel would put the model, so an update shows as a change.
  t.models[0]->transform().setPosition(vec3(9, 9, 9));
  t.car->carInFocus = false;
  frames(10);
  EXPECT_EQ(t.models[0]->transform().position(), vec3(9, 9, 9));
  // Focus alone is enough to resume the update, with the car still at rest.
  t.car->carInFocus = true;
  frames(2);
  EXPECT_NE(t.models[0]->transform().position(), vec3(9, 9, 9));
}

// Only a car at rest (under 0.01 m/s) is left alone: one drifting slowly out of focus still has
// its wheel models put on its wheels.
TEST_F(WheelModelTest, ACarDriftingSlowlyOutOfFocusStillMovesItsModels) {
  TestCar t;
  load([&](Scene& s) {
    t = car(s, "Car", vec3(0, 3, 0));
    t.body->useGravity = false;
  });
  t.car->carInFocus = false;
  for (float speed : {0.05f, 0.3f}) {
    t.models[0]->transform().setPosition(vec3(9, 9, 9));
    t.body->setVelocity(vec3(0, 0, speed));
    frames(2);
    vec3 pos;
    quat rot;
    t.wheels[0]->getWorldPose(pos, rot);
    EXPECT_LT(glm::distance(t.models[0]->transform().position(), pos), 0.05f)
        << "at " << speed << " m/s the car is not at rest: its models follow its wheels";
  }
}

}  // namespace
}  // namespace tr::test
