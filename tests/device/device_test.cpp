/*
 * Runs the vibration and publisher SDK services inside a real Engine, stepping frames by hand so
 * that anything delayed falls on a known frame. Vibration is observed in two places: the calls
 * reaching a recording motor, and the "vibrate" events read back from the trace file. The SDK
 * tests count callbacks instead, and check that completion waits for a later frame, survives scene
 * loads and also comes after a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/device/publisher_sdk.h"
#include "platform/device/vibration_device.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

// The device takes ownership of the motor, so the records live in the fixture and are reached
// through plain pointers. They must outlive the motor.
struct RecordingMotor : VibrationMotor {
  std::vector<int64_t>* runs;
  int* stops;
  RecordingMotor(std::vector<int64_t>* r, int* s) : runs(r), stops(s) {}
  void run(int64_t ms) override { runs->push_back(ms); }
  void stop() override { ++*stops; }
};

struct DeviceFixture : ::testing::Test {
  TempDir dir{"tr_device"};
  // What the motor records: before the engine, whose vibration device stops the motor as it goes.
  std::vector<int64_t> runs;
  int stops = 0;
  Engine engine;
  std::filesystem::path tracePath = dir / "trace.jsonl";
  // loadScene() only asks for the load, which happens in the next frame, so one frame is run to
  // have the scene in place.
  void SetUp() override {
    engine.addScene("s", [](Scene& s) { s.createObject("Empty"); });
    engine.loadScene(0);
    engine.runFrame(1 / 60.f);
  }
  // Closes the trace before reading it, so call this after the last action to be checked. The file
  // holds one JSON object a line, and a line that doesn't parse throws.
  std::vector<nlohmann::json> events(std::string_view ev) {
    engine.trace().close();
    std::vector<nlohmann::json> out;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
      if (auto j = nlohmann::json::parse(line); j["ev"] == ev) out.push_back(j);
    return out;
  }
};

TEST_F(DeviceFixture, EveryPulseIsTracedWithOrWithoutAMotor) {
  ASSERT_TRUE(engine.trace().open(tracePath.string()));
  auto& vib = engine.service<VibrationDevice>();
  vib.pulse(20);  // no motor: nothing shakes, still traced
  vib.setMotor(std::make_unique<RecordingMotor>(&runs, &stops));
  vib.pulse(10);
  vib.pulse(10);  // no queue: each call is its own pulse
  vib.cancel();
  auto lines = events("vibrate");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["ms"], 20);
  EXPECT_EQ(lines[2]["ms"], 10);
  // The 20 ms pulse is missing here because it came before the motor was set, though it is the
  // first line of the trace.
  EXPECT_EQ(runs, (std::vector<int64_t>{10, 10}));
  EXPECT_EQ(stops, 1);
}

TEST_F(DeviceFixture, PatternPulsesOnItsOnTimesAndRepeatsUntilCancelled) {
  auto& vib = engine.service<VibrationDevice>();
  vib.setMotor(std::make_unique<RecordingMotor>(&runs, &stops));

  // Entries alternate off and on times in milliseconds, beginning with off. This one lasts 140 ms,
  // and the 12 frames cover 240.
  vib.pattern({0, 30, 70, 40}, -1);  // on 30, off 70, on 40, done
  engine.runFrames(12, 0.02f);
  EXPECT_EQ(runs, (std::vector<int64_t>{30, 40}));
  EXPECT_FALSE(vib.patternRunning());

  runs.clear();
  vib.pattern({100, 50}, 0);    // off 100, on 50, from the start again: one pulse per 150 ms
  engine.runFrames(31, 0.02f);  // 0.62 s
  // Pulses start at 100, 250, 400 and 550 ms. The next would be at 700, past the 620 ms run.
  EXPECT_EQ(runs.size(), 4u);
  vib.cancel();
  // Another 400 ms, in which an uncancelled pattern would have pulsed again at 700, 850 and 1000
  // ms.
  engine.runFrames(20, 0.02f);
  EXPECT_EQ(runs.size(), 4u);

  runs.clear();
  vib.pattern({0, 25}, 9);  // a repeat index past the end plays once
  engine.runFrames(10, 0.02f);
  EXPECT_EQ(runs, (std::vector<int64_t>{25}));
}

TEST_F(DeviceFixture, SdkInitialisesOnTheNextFrameAndKeepsStateAcrossSceneLoads) {
  auto& sdk = engine.service<PublisherSdk>();
  int completions = 0;
  std::vector<bool> shown;
  sdk.init([&] { ++completions; }, [&](bool isShown) { shown.push_back(isShown); });
  EXPECT_FALSE(sdk.isInitialized());
  engine.runFrame(1 / 60.f);
  EXPECT_TRUE(sdk.isInitialized());
  EXPECT_EQ(completions, 1);

  sdk.activateApp();
  // Reloading the scene between the two activations shows that the count and the initialised state
  // belong to the engine's service and not to the scene.
  engine.loadScene(0);
  engine.runFrames(3, 1 / 60.f);
  sdk.activateApp();
  EXPECT_EQ(engine.service<PublisherSdk>().activationCount(), 2);
  EXPECT_TRUE(engine.service<PublisherSdk>().isInitialized());
  EXPECT_EQ(completions, 1);

  sdk.simulateHideOrShow(false);
  sdk.simulateHideOrShow(true);
  // Both reports have arrived with no frame run in between.
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST_F(DeviceFixture, SdkInitRequestedFromASceneBuilderStillWaitsAFrame) {
  int completions = 0;
  engine.addScene("asks",
                  [&](Scene&) { engine.service<PublisherSdk>().init([&] { ++completions; }, {}); });
  engine.loadScene(1);
  engine.runFrame(1 / 60.f);  // the builder runs in this frame
  EXPECT_EQ(completions, 0);
  engine.runFrame(1 / 60.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(DeviceFixture, SdkFailureCompletesWithoutInitialising) {
  auto& sdk = engine.service<PublisherSdk>();
  // Set before init(), so that the attempt it starts is the one to fail. Completion therefore
  // means that the attempt ended, and isInitialized() tells whether it worked.
  sdk.failInitialization = true;
  int completions = 0;
  sdk.init([&] { ++completions; }, {});
  engine.runFrames(2, 1 / 60.f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(sdk.isInitialized());
  EXPECT_FALSE(sdk.initPending());
  EXPECT_TRUE(engine.log().contains("Publisher SDK: initialisation failed"));
}

}  // namespace
}  // namespace tr::test
