// The sandbox scene through the real loop: the truck starts its engine, drives on the forward
// pad with its trailer in tow, and the keys switch cameras, cars and the help panel; scripted
// drives as `throwrun sandbox --script` plays them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "app/sandbox_script.h"
#include "platform/core/input.h"
#include "platform/physics/wheel_collider.h"
#include "sandbox/trailer.h"

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "sandbox/car_input_controller.h"
#include "sandbox/set_camera.h"
#include "scenes/sandbox_scene.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

// Loads the sandbox as the engine's only scene and runs one frame before a test looks at it, so
// tests start from a scene already in motion.
class SandboxSceneTest : public EngineFixture {
 protected:
  Scene* scene = nullptr;

  void SetUp() override {
    engine.addScene("sandbox", buildSandboxScene);
    engine.loadScene(0);
    engine.runFrame(1.f / 60.f);
    scene = engine.scene();
  }
  // The name must belong to an active object, since the lookup skips inactive ones; take the
  // reference before switching something off.
  GameObject& object(const char* name) {
    GameObject* go = scene->find(name);
    EXPECT_NE(go, nullptr) << name;
    return *go;
  }
};

TEST_F(SandboxSceneTest, TheTruckDrivesOnTheForwardPadTowingItsTrailer) {
  auto* truck = object("Truck").getComponent<CarInputController>();
  ASSERT_NE(truck, nullptr);
  EXPECT_TRUE(truck->carInFocus);
  EXPECT_FALSE(truck->engineWorking);  // the start clip is playing
  // Long enough for the start clip to end; with the engine not yet working the pad would not move
  // the truck.
  engine.runFrames(90);
  ASSERT_TRUE(truck->engineWorking);

  Transform& truckAt = truck->transform();
  Transform& trailerAt = object("Trailer").transform();
  const vec3 start = truckAt.position();
  const float hitched = glm::distance(start, trailerAt.position());
  auto* pad = object("Forward Button").getComponent<TouchPad>();
  // Calls the pad's listeners directly instead of sending a touch, so the pad counts as held until
  // the release listeners are called below.
  for (auto& press : pad->onPress) press();
  engine.runFrames(240);
  // The dot product keeps only the part of the movement along the truck's heading, so sliding
  // sideways or rolling back cannot pass for driving.
  EXPECT_GT(glm::dot(truckAt.position() - start, truckAt.forward()), 5.f);
  EXPECT_NEAR(glm::distance(truckAt.position(), trailerAt.position()), hitched, 0.5f);
  EXPECT_GT(truckAt.up().y, 0.95f);  // still on its wheels
  EXPECT_GT(truck->getComponent<AudioSource>()->pitch, 1.f);
  for (auto& release : pad->onRelease) release();
  EXPECT_FALSE(truck->IsForward);

  // The beacon hovers straight above the truck.
  const vec3 beacon = object("Beacon").transform().position();
  EXPECT_NEAR(glm::distance(beacon, truckAt.position() + vec3(0, 1.3f, 0)), 0, 1e-3f);
}

TEST_F(SandboxSceneTest, KeysSwitchCamerasCarsAndTheHelpPanel) {
  // Found while active: finding skips inactive objects.
  auto* sw = object("Camera Switcher").getComponent<SetCamera>();
  ASSERT_NE(sw, nullptr);
  GameObject& chase = object("Chase Camera");
  GameObject& help = object("Help");
  ASSERT_EQ(sw->cameras.size(), 3u);
  EXPECT_TRUE(chase.activeSelf());
  EXPECT_FALSE(sw->cameras[1]->activeSelf());
  tap(Key::V);
  EXPECT_TRUE(sw->cameras[1]->activeSelf());
  EXPECT_FALSE(chase.activeSelf());
  tap(Key::C);
  // One key press has to change two things together: the switcher's current car and the focus flag
  // of the car left behind.
  EXPECT_EQ(sw->carController.get(), object("Car").getComponent<CarInputController>());
  EXPECT_FALSE(object("Truck").getComponent<CarInputController>()->carInFocus);
  tap(Key::F1);
  EXPECT_FALSE(help.activeSelf());
  engine.runFrames(120);  // the rigs and cars keep running
}

// ---------------------------------------------------------------- scripted drives

class SandboxDriveTest : public SandboxSceneTest {
 protected:
  // Plays script lines from now on (frame numbers count from this call) for `frames` frames,
  // calling `watch` after each.
  void drive(const std::string& script, int frames, const std::function<void()>& watch = {},
             int telemetry = 0) {
    std::istringstream in(script);
    std::vector<ScriptEvent> events;
    std::string error;
    // A fatal failure here returns from drive only; the calling test carries on with its next
    // line.
    ASSERT_TRUE(parseSandboxScript(in, events, error)) << error;
    // Each call has its own driver and so its own frame count, but what is pressed carries over:
    // tests press a pad in one call and release it in a later one.
    SandboxScriptDriver driver(std::move(events), telemetry);
    for (int i = 0; i < frames; ++i) {
      // Input goes in before the frame it is meant for, and watch comes last, so it sees the
      // finished frame.
      ASSERT_TRUE(driver.beforeFrame(engine)) << driver.error();
      engine.runFrame(1.f / 60.f);
      driver.afterFrame(engine);
      if (watch) watch();
    }
  }
  CarInputController& car(const char* name) {
    return *object(name).getComponent<CarInputController>();
  }
  // Length of the full velocity: it has no sign and includes bouncing on the springs. Tests that
  // care about direction use a dot product or a single axis instead.
  float speed(const char* name) { return glm::length(car(name).rb->velocity()); }
};

// The coupe's lane (x = 8) runs clear of the ramps to the world's rim.
TEST_F(SandboxDriveTest, AReleasedCarCoastsToRestAndAParkedTruckAndTrailerStayPut) {
  drive("0 key C down\n1 key C up\n", 60);
  // Drops the height, so settling on the springs does not count as creeping.
  auto flat = [](vec3 p) { return vec2(p.x, p.z); };
  const vec2 truckAt = flat(object("Truck").transform().position());
  const vec2 trailerAt = flat(object("Trailer").transform().position());
  float top = 0;
  // 201 frames, not 200: frames count from 0, so the release at 200 falls in the last one. With
  // one fewer the pad would stay down through the coasting below.
  drive("0 pad FORWARD down\n200 pad FORWARD up\n", 201,
        [&] { top = std::max(top, speed("Car")); });
  EXPECT_GT(top, 5.f);
  // Signed speed along the lane, which runs along z.
  auto ahead = [this] { return car("Car").rb->velocity().z; };
  float last = ahead();
  int rising = 0;
  drive("", 3000, [&] {
    const float v = ahead();
    // Compared with the frame before, not with the top speed: 2.000 to 2.002 m/s counts as rising,
    // 2.000 to 2.0005 does not.
    if (v > last + 1e-3f) ++rising;  // what settling on the springs may give back, no more
    last = v;
  });
  EXPECT_LT(speed("Car"), 0.02f);  // 50 s after the pad: at rest on the flat
  EXPECT_EQ(rising, 0);            // slowing all the way, never speeding up by itself
  EXPECT_LT(std::abs(object("Car").transform().position().z), 190.f);  // well before the rim
  // The truck and trailer, left parked for a minute, have not crept.
  EXPECT_LT(glm::distance(flat(object("Truck").transform().position()), truckAt), 0.01f);
  EXPECT_LT(glm::distance(flat(object("Trailer").transform().position()), trailerAt), 0.01f);
}

TEST_F(SandboxDriveTest, AfterSwitchingCarsTwiceStartDrivesOffAgain) {
  // The first switch waits until frame 100 so that the truck's engine has started and there is
  // something to stop. The second C, at 110, brings the focus back to the truck.
  drive("100 key C down\n101 key C up\n110 key C down\n111 key C up\n", 130);
  CarInputController& truck = car("Truck");
  ASSERT_TRUE(truck.carInFocus);
  ASSERT_FALSE(truck.engineWorking);  // stopped by the switcher
  drive("10 pad FORWARD down\n", 120);
  EXPECT_LT(speed("Truck"), 0.1f);  // no engine, no drive
  // Lets go of the forward pad before starting, so the drive measured below comes from a new press
  // with the engine running.
  drive("0 pad FORWARD up\n1 pad START down\n2 pad START up\n", 100);
  ASSERT_TRUE(truck.engineWorking);
  const vec3 from = truck.transform().position();
  drive("0 pad FORWARD down\n", 240);
  EXPECT_GT(glm::distance(truck.transform().position(), from), 3.f);
  // The key starts it too.
  drive("0 key C down\n1 key C up\n10 key Enter down\n11 key Enter up\n", 100);
  // The C at frame 0 has moved the focus on from the truck, so it is the coupe's engine that is
  // looked at.
  EXPECT_TRUE(car("Car").engineWorking);
}

TEST_F(SandboxDriveTest, TheWorldsEdgeHoldsACarAndResetPutsItBackOnItsWheels) {
  drive("0 key C down\n1 key C up\n", 2);
  Transform& coupe = car("Car").transform();
  const vec3 start = coupe.position();
  float lowest = start.y;
  // 3600 frames, a minute of holding forward. The height is tracked on each frame, so a fall would
  // show even if the car ended up high again.
  drive("0 pad FORWARD down\n", 60 * 60, [&] { lowest = std::min(lowest, coupe.position().y); });
  EXPECT_LT(std::abs(coupe.position().z), 200.f);
  EXPECT_GT(lowest, 0.5f);  // never over the rim, never fallen
  // Stops at frame 11, right after the key is released, to compare the position before the car has
  // had time to settle.
  drive("0 pad FORWARD up\n10 key R down\n11 key R up\n", 12);
  EXPECT_LT(glm::distance(coupe.position(), start), 0.05f);
  EXPECT_GT(coupe.up().y, 0.999f);
  drive("", 60);  // settles on its springs where it started
  EXPECT_LT(speed("Car"), 0.02f);
  // Only x and z are compared: the start was taken after two frames, before the springs had
  // settled, so the height may differ.
  EXPECT_LT(glm::distance(vec2(coupe.position().x, coupe.position().z), vec2(start.x, start.z)),
            0.05f);
}

TEST_F(SandboxDriveTest, ReversingFastWithTheTrailerNeverFoldsIt) {
  Transform& truck = car("Truck").transform();
  Transform& trailer = object("Trailer").transform();
  // closest starts far above the 6.5 m expected, so the first reading replaces it.
  float fastest = 0, widest = 0, closest = 100;
  // Backs up straight from frame 70, then steers fully to one side from 400 to the end, which
  // pushes the trailer towards folding.
  drive("70 pad REVERSE down\n400 axis Horizontal 1\n", 1200, [&] {
    fastest = std::max(fastest, speed("Truck"));
    const float cosAngle = glm::dot(truck.forward(), trailer.forward());
    // The dot of two unit vectors is the cosine of the angle between them: 0.5 gives 60 degrees.
    // Rounding can carry it just past 1, where acos returns NaN, hence the clamp. The angle has no
    // sign, so folding to either side counts.
    widest = std::max(widest, glm::degrees(std::acos(std::clamp(cosAngle, -1.f, 1.f))));
    closest = std::min(closest, glm::distance(truck.position(), trailer.position()));
  });
  // Makes sure the truck really got up to speed; a slow or stuck one would pass the two checks
  // below without testing them.
  EXPECT_GT(fastest, 5.f);
  EXPECT_LT(widest, 70.f);  // the hitch's 60 degrees, and a little give
  EXPECT_GT(closest, 4.f);  // origins 6.5 m apart when straight
}

TEST_F(SandboxDriveTest, ReverseWhileRollingForwardBrakesSteadilyThenReverses) {
  drive("0 key C down\n1 key C up\n", 60);
  CarInputController& coupe = car("Car");
  WheelCollider& rear = *coupe.wheels[2].wheelCollider;
  drive("0 pad FORWARD down\n", 400);
  ASSERT_GT(speed("Car"), 8.f);
  int switches = 0;
  bool braking = false;
  drive("0 pad FORWARD up\n1 pad REVERSE down\n", 900, [&] {
    // Counts changes of state, starting from off: on is 1, off again is 2. A brake that flickered
    // around standstill would give 4 or more.
    const bool b = rear.brakeTorque > 0;
    if (b != braking) ++switches;
    braking = b;
  });
  EXPECT_EQ(switches, 2);  // brake on until the car stops, then off to drive back
  // Negative along the car's own forward axis: it is driving backwards at more than 2 m/s.
  EXPECT_LT(glm::dot(coupe.rb->velocity(), coupe.transform().forward()), -2.f);
}

TEST_F(SandboxDriveTest, WheelModelsTurnAtSpeedOnTheCarAndTheTrailer) {
  auto* trailerRig = object("Trailer").getComponent<Trailer>();
  Transform& truckWheel = car("Truck").wheels[2].wheelObject->transform();
  Transform& trailerWheel = trailerRig->wheelObjects[0]->transform();
  drive("70 pad FORWARD down\n", 300);
  const quat a = truckWheel.localRotation(), b = trailerWheel.localRotation();
  // No new events: the forward pad is still down, so the wheels have seven more frames to turn.
  drive("", 7);
  // For unit quaternions the dot is the cosine of half the angle between them, so below 0.999
  // means a turn of more than about 5 degrees. The absolute value is needed because q and -q are
  // the same rotation.
  EXPECT_LT(std::abs(glm::dot(a, truckWheel.localRotation())), 0.999f);
  EXPECT_LT(std::abs(glm::dot(b, trailerWheel.localRotation())), 0.999f);
}

TEST_F(SandboxDriveTest, LeavingTheFlyCameraFreesTheCursor) {
  // Two presses step from the chase camera past the second to the fly camera, the last of the
  // three; the press further down then leaves it.
  drive("0 key V down\n1 key V up\n10 key V down\n11 key V up\n", 20);
  ASSERT_TRUE(object("Fly Camera").activeSelf());
  EXPECT_TRUE(engine.input().cursorLocked());
  drive("0 key V down\n1 key V up\n", 3);
  EXPECT_FALSE(engine.input().cursorLocked());
}

TEST_F(SandboxDriveTest, TelemetryReportsTheCarInFocusEveryNFrames) {
  TempDir dir{"tr_telemetry"};
  const std::string path = (dir / "trace.jsonl").string();
  for (int every : {1, 7, 30}) {
    SCOPED_TRACE("--telemetry " + std::to_string(every));
    // The same path is used for each interval, so the counts below rely on open starting the file
    // afresh.
    ASSERT_TRUE(engine.trace().open(path));
    drive("0 pad FORWARD down\n", 95, {}, every);
    // Closed before it is read, so the last lines are in the file.
    ASSERT_TRUE(engine.trace().close());
    std::vector<long long> at;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json j = nlohmann::json::parse(line);
      if (j["ev"] != "car") continue;
      at.push_back(j["frame"].get<long long>());
      EXPECT_EQ(j["car"], "Truck");
    }
    // Whole division drops the unfinished interval: 95 frames give 95, 13 and 3 events for 1, 7
    // and 30.
    ASSERT_EQ(at.size(), size_t(95 / every)) << "one car event every " << every << " frames";
    // Checks the gaps and not the frame numbers themselves, since the engine keeps running from
    // one interval to the next.
    for (size_t i = 1; i < at.size(); ++i)
      EXPECT_EQ(at[i] - at[i - 1], every) << "car events " << i - 1 << " and " << i;
  }
}

TEST(SandboxScript, ReadsEveryActionAndNamesTheBadLine) {
  std::istringstream good(
      "# a drive\n\n5 key Left down\n3 pad FORWARD up\n7 axis Horizontal -0.5\n9 mouse 4 -2\n");
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(parseSandboxScript(good, events, error)) << error;
  // Six lines but four events: the comment and the blank line give none.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 3);  // in frame order
  EXPECT_EQ(events[0].name, "FORWARD");
  EXPECT_FALSE(events[0].down);
  EXPECT_EQ(events[1].key, Key::Left);
  EXPECT_TRUE(events[1].down);
  EXPECT_FLOAT_EQ(events[2].x, -0.5f);
  EXPECT_EQ(events[3].kind, ScriptEvent::Kind::Mouse);
  EXPECT_FLOAT_EQ(events[3].y, -2);

  // Each bad line is paired with words its message must contain. NaN needs care because it
  // compares false with both limits, 100000001 is one past the largest frame, and 2147483648 is
  // one past what a 32-bit int holds yet must still be reported as out of range.
  const std::pair<const char*, const char*> bad[] = {{"x key V down", "frame"},
                                                     {"-1 key V down", "frame"},
                                                     {"5 key Vee down", "no key"},
                                                     {"5 key V pressed", "down or up"},
                                                     {"5 jump V down", "action"},
                                                     {"5 axis Jump 2", "-1 to 1"},
                                                     {"5 mouse 1", "expected"},
                                                     {"5 axis Jump nan", "-1 to 1"},
                                                     {"100000001 key V down", "0 to 100000000"},
                                                     {"2147483648 key V down", "0 to 100000000"}};
  for (const auto& [line, words] : bad) {
    std::istringstream in(std::string("1 key V down\n") + line + "\n");
    std::vector<ScriptEvent> ignored;
    // Cleared so that the previous case's message cannot satisfy the checks.
    error.clear();
    EXPECT_FALSE(parseSandboxScript(in, ignored, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find(words), std::string::npos) << line << ": " << error;
  }
}

// A line longer than any script needs is refused by its number, shown by a short escaped start:
// never the raw bytes (a terminal would act on them).
TEST(SandboxScript, ALongLineIsRefusedWithAShortEscapedStart) {
  // The control bytes come first so that they fall within the start that the message quotes.
  std::istringstream in("1 key V down\n\x1b[2J\x01" + std::string(5000, 'x') + "\n");
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_FALSE(parseSandboxScript(in, events, error));
  EXPECT_NE(error.find("line 2: longer than 1000 bytes"), std::string::npos) << error;
  // The doubled backslashes look for the escape spelled out as text; the next check makes sure
  // that the byte itself is absent.
  EXPECT_NE(error.find("\\x1b[2J\\x01xxx"), std::string::npos) << error;
  EXPECT_EQ(error.find('\x1b'), std::string::npos);
  EXPECT_LT(error.size(), 200u);
}

TEST(SandboxScript, ReadingIsBoundedAndItsErrorsAreErrors) {
  TempDir dir("tr_script");
  const fs::path good = dir / "drive.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read.
  std::ofstream(good) << "3 pad FORWARD down\n";
  struct Case {
    std::string path;
    const char* error;  // empty: reads
  } cases[] = {
      {good.string(), ""},
      {"/dev/zero", "larger than 16 MB"},
      {(dir / "missing.txt").string(), "cannot open the script"},
  };
  // /dev/zero never ends and has no line break, so the reader must stop at its size limit by
  // itself; waiting for the end of the file or of a line would hang the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<ScriptEvent> events;
    std::string error;
    // An empty expected error means that reading must succeed: !*c.error is true for the first
    // case and false for the other two.
    EXPECT_EQ(readSandboxScript(c.path, events, error), !*c.error);
    if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else EXPECT_EQ(events.size(), 1u);
  }
}

}  // namespace
}  // namespace tr::test
