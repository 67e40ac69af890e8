// The window loop's pacing, on a made-up clock: the game runs 60 ticks a second of real time at
// any display rate, and a level plays the same ticks however they fall into drawn frames.
#include "app/tick_scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/headless_runner.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "scenes/scene_registry.h"
#include "tests/support/autoplay.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

// Drawn frames at `hz`, each off its slot by up to `jitter` of a frame (drawn from a fixed
// sequence): the ticks each frame runs.
std::vector<int> ticksPerFrame(double hz, double seconds, double jitter = 0) {
  TickScheduler ticker;
  Random rng(7);
  std::vector<int> out;
  const int frames = static_cast<int>(std::lround(hz * seconds));
  for (int i = 0; i <= frames; ++i) {
    const double off = jitter * (2 * static_cast<double>(rng.value()) - 1) / hz;
    out.push_back(ticker.ticksDue(100 + i / hz + (i == 0 || i == frames ? 0 : off)));
  }
  return out;
}

int sum(const std::vector<int>& v) {
  int n = 0;
  for (int t : v) n += t;
  return n;
}

struct Rate {
  const char* name;
  double hz, jitter;
};
const Rate kRates[] = {
    {"Hz12", 12, 0},   {"Hz30", 30, 0},   {"Hz60", 60, 0},           {"Hz75", 75, 0},
    {"Hz120", 120, 0}, {"Hz144", 144, 0}, {"Hz60Jittered", 60, 0.4}, {"Hz144Jittered", 144, 0.4}};

class EveryRate : public ::testing::TestWithParam<Rate> {};

TEST_P(EveryRate, SixtyTicksASecondOfRealTime) {
  const std::vector<int> ticks = ticksPerFrame(GetParam().hz, 10, GetParam().jitter);
  EXPECT_NEAR(sum(ticks), 1 + 600, 1);  // the first frame runs one of its own
  const int most = *std::max_element(ticks.begin(), ticks.end());
  EXPECT_LE(most, static_cast<int>(std::ceil(60 / GetParam().hz * (1 + GetParam().jitter))) + 1);
}

INSTANTIATE_TEST_SUITE_P(TickScheduler, EveryRate, ::testing::ValuesIn(kRates),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TickScheduler, ASixtyHertzDisplayRunsOneTickEveryFrameDespiteSmallJitter) {
  const std::vector<int> ticks = ticksPerFrame(60, 5, 0.04);
  for (size_t i = 0; i < ticks.size(); ++i) ASSERT_EQ(ticks[i], 1) << "frame " << i;
}

TEST(TickScheduler, ASlowDeviceDropsWhatItCannotRunAndAPauseRunsNothing) {
  TickScheduler ticker;
  EXPECT_EQ(ticker.ticksDue(0), 1);
  EXPECT_EQ(ticker.ticksDue(0.2), 6);  // 12 owed, at most 6 a frame
  EXPECT_EQ(ticker.dropped(), 6);
  EXPECT_EQ(ticker.ticksDue(0.25), 3);  // the dropped ones are gone, not owed
  EXPECT_NEAR(ticker.secondsToNextTick(0.25), 1 / 60.0, 1e-9);
  EXPECT_EQ(ticker.secondsToNextTick(0.27), 0);
  // Ten seconds paused: the game goes on from where it stood.
  ticker.restart();
  EXPECT_EQ(ticker.ticksDue(10.25), 1);
  EXPECT_EQ(ticker.ticksDue(10.25 + 1 / 60.0), 1);
  EXPECT_EQ(ticker.dropped(), 6);
  // A clock that steps back runs nothing rather than failing.
  EXPECT_EQ(ticker.ticksDue(5), 0);
}

// A level autoplayed through the scheduler at each display rate: the trace is the one of a
// plain tick-per-frame run, line for line, and the level takes the same game time.
std::string playAt(double hz, double jitter, int ticks) {
  TempDir dir("tr_ticks");
  {
    Engine engine;
    EXPECT_TRUE(engine.trace().open((dir / "trace.jsonl").string()));
    engine.random().setSeed(11);
    loadGameScenes(engine);
    const AutoplayOptions options = autoplayOptions(1, 11, FinishChoice::Mixed);
    Autoplayer player(options, nullptr);
    TickScheduler ticker;
    Random rng(5);
    int ran = 0;
    bool playing = true;
    for (int frame = 0; playing && ran < ticks; ++frame) {
      const double off = frame ? jitter * (2 * static_cast<double>(rng.value()) - 1) / hz : 0;
      const int due = hz > 0 ? ticker.ticksDue(frame / hz + off) : 1;
      for (int i = 0; playing && i < due && ran < ticks; ++i, ++ran) {
        playing = player.beforeFrame(engine);  // false once its level is played
        if (!playing) break;
        engine.runFrame(kTickSeconds);
        player.afterFrame(engine);
      }
    }
    EXPECT_EQ(player.finished().size(), 1u) << player.error();
  }
  std::ifstream in(dir / "trace.jsonl");
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TickScheduler, ALevelPlaysTheSameAtEveryDisplayRate) {
  constexpr int kTicks = 1760;  // just past the first level's end at this seed
  const std::string plain = playAt(0, 0, kTicks);
  ASSERT_NE(plain.find("\"ev\":\"level\""), std::string::npos);
  for (const Rate& rate : {Rate{"12", 12, 0}, Rate{"30", 30, 0}, Rate{"75", 75, 0},
                           Rate{"120", 120, 0}, Rate{"144", 144, 0}, Rate{"60 jittered", 60, 0.45}})
    EXPECT_EQ(playAt(rate.hz, rate.jitter, kTicks), plain) << rate.name << " Hz";
}

}  // namespace
}  // namespace tr::test
