// Replays: a run recorded as it plays comes back tick for tick, and a file that is not a whole
// replay of this build is refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/headless_runner.h"
#include "app/replay.h"
#include "app/tick_scheduler.h"
#include "platform/core/engine.h"
#include "platform/core/settings_format.h"
#include "scenes/scene_registry.h"
#include "tests/support/autoplay.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

constexpr const char* kVersion = "1.2.3";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A small replay with one event of every kind.
Replay sample() {
  Replay r;
  r.version = kVersion;
  r.seed = 0x1234567890abcdefull;
  r.screen = vec2(390, 844);
  r.settings = {{"Level", 7}, {"Coins", -3}, {"Odd = key", 2147483647}};
  r.ticks = 500;
  auto input = [](uint32_t tick, InputEvent e) {
    ReplayEvent out;
    out.tick = tick;
    out.input = e;
    return out;
  };
  using K = InputEvent::Kind;
  r.events = {
      input(0, {K::PointerPress, vec2(10.25f, 20.5f)}),
      input(0, {K::PointerMove, vec2(11.f / 3, 1e-7f)}),
      input(3, {K::PointerRelease, vec2(-4, 5)}),
      input(3, {K::KeyPress, vec2(0), 0, Key::Left}),
      input(90, {K::KeyRelease, vec2(0), 0, Key::PageDown}),
      input(91, {K::MouseMove, vec2(-1.5f, 2)}),
      input(91, {K::Scroll, vec2(0), -2}),
      input(200, {K::Back}),
      input(201, {K::AxisOverride, vec2(0), 0.5f, Key::None, 1}),
      input(202, {K::AxisClear}),
  };
  ReplayEvent focus;
  focus.tick = 300;
  focus.kind = ReplayEvent::Kind::Focus;
  focus.focused = false;
  r.events.push_back(focus);
  ReplayEvent screen;
  screen.tick = 499;
  screen.kind = ReplayEvent::Kind::Screen;
  screen.screen = vec2(844, 390);
  r.events.push_back(screen);
  return r;
}

bool sameEvent(const ReplayEvent& a, const ReplayEvent& b) {
  return a.tick == b.tick && a.kind == b.kind && a.focused == b.focused && a.screen == b.screen &&
         a.input.kind == b.input.kind && a.input.position == b.input.position &&
         a.input.value == b.input.value && a.input.key == b.input.key &&
         a.input.axis == b.input.axis;
}

TEST(Replay, EveryEventComesBackBitForBit) {
  const Replay r = sample();
  std::string error;
  auto back = decodeReplay(encodeReplay(r), kVersion, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->version, r.version);
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->screen, r.screen);
  EXPECT_EQ(back->settings, r.settings);
  EXPECT_EQ(back->ticks, r.ticks);
  ASSERT_EQ(back->events.size(), r.events.size());
  for (size_t i = 0; i < r.events.size(); ++i)
    EXPECT_TRUE(sameEvent(back->events[i], r.events[i])) << "event " << i;
}

// The checksum covers everything before it; other damage is named for what it is.
std::string withChecksum(std::string bytes) {
  bytes.resize(bytes.size() - 4);
  const uint32_t sum = crc32(bytes);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(sum >> (8 * i));
  return bytes;
}

struct BadFile {
  const char* name;
  std::string (*make)(const std::string& whole);
  const char* says;
};

const BadFile kBadFiles[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "not a Throwrun replay"},
    {"Foreign", [](const std::string&) { return std::string("PNG\r\n\x1a\n and so on"); },
     "not a Throwrun replay"},
    {"JustTheMagic", [](const std::string& w) { return w.substr(0, 8); }, "cut short"},
    {"CutInTheMiddle", [](const std::string& w) { return w.substr(0, w.size() / 2); }, "cut short"},
    {"LastByteMissing", [](const std::string& w) { return w.substr(0, w.size() - 1); },
     "cut short"},
    {"ABitFlipped",
     [](const std::string& whole) {
       std::string w = whole;
       w[w.size() / 2] = static_cast<char>(w[w.size() / 2] ^ 4);
       return w;
     },
     "damaged"},
    {"AnotherFormat",
     [](const std::string& whole) {
       std::string w = whole;
       w[8] = 9;
       return w;
     },
     "format 9"},
    {"AnotherBuild",
     [](const std::string& whole) {
       std::string w = whole;
       w[10] = '7';  // the version's first character
       return withChecksum(w);
     },
     "recorded by Throwrun 7.2.3"},
    {"TrailingBytes",
     [](const std::string& whole) {
       std::string w = whole;
       w.insert(w.size() - 4, "xx");
       return withChecksum(w);
     },
     "bytes after its end"},
    {"NotANumber",
     [](const std::string& whole) {
       std::string w = whole;
       // The first event's x, found by its bytes.
       const float x = 10.25f;
       char bytes[4];
       std::memcpy(bytes, &x, 4);
       const size_t at = w.find(std::string(bytes, 4));
       const float nan = std::numeric_limits<float>::quiet_NaN();
       std::memcpy(w.data() + at, &nan, 4);
       return withChecksum(w);
     },
     "not a number"},
};

class BadReplay : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadReplay, IsRefusedWithItsReason) {
  std::string error;
  const std::string bytes = GetParam().make(encodeReplay(sample()));
  EXPECT_FALSE(decodeReplay(bytes, kVersion, error));
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Replay, BadReplay, ::testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// A forged file (its checksum made to match) with any one byte changed, or cut anywhere, is read
// or refused: never trusted past its end or into nonsense.
TEST(Replay, ForgedBytesAreReadOrRefusedNeverTrusted) {
  const std::string whole = encodeReplay(sample());
  for (size_t at = 0; at + 4 < whole.size(); ++at) {
    for (const uint8_t value : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::string forged = whole;
      forged[at] = static_cast<char>(value);
      std::string error;
      const auto r = decodeReplay(withChecksum(forged), kVersion, error);
      EXPECT_TRUE(r || !error.empty()) << "byte " << at;
      if (r) {
        for (const ReplayEvent& e : r->events) ASSERT_LE(e.tick, r->ticks) << "byte " << at;
      }
    }
    std::string error;
    EXPECT_FALSE(decodeReplay(withChecksum(whole.substr(0, at + 4)), kVersion, error)) << at;
  }
}

TEST(Replay, AFileThatCannotBeReadOrWrittenSaysSo) {
  TempDir dir("tr_replay_files");
  std::string error;
  EXPECT_FALSE(readReplayFile(dir / "none.trr", kVersion, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_FALSE(writeReplayFile(dir / "no" / "such" / "x.trr", sample(), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  ASSERT_TRUE(writeReplayFile(dir / "x.trr", sample(), error)) << error;
  EXPECT_TRUE(readReplayFile(dir / "x.trr", kVersion, error)) << error;
}

// A game scene run, as `throwrun sim` seeds it, its trace kept in memory.
struct GameRun {
  TempDir dir{"tr_replay_run"};
  Engine engine;
  explicit GameRun(uint64_t seed) {
    EXPECT_TRUE(engine.trace().open((dir / "trace.jsonl").string()));
    engine.random().setSeed(seed);
    loadGameScenes(engine);
  }
  std::string trace() {
    EXPECT_TRUE(engine.trace().flush());
    return readFile(dir / "trace.jsonl");
  }
};

// What the game would see the same is kept once: the moves of a tick come down to the last one,
// but never across a press, a release or a tick.
TEST(Replay, TheRecorderKeepsOneMoveATick) {
  Engine engine;
  ReplayRecorder recorder(engine, 1, kVersion);
  Input& in = engine.input();
  in.pointerMoved(vec2(1, 1));
  in.pointerMoved(vec2(2, 1));
  in.pointerPressed(vec2(3, 1));
  in.pointerMoved(vec2(4, 1));
  in.pointerMoved(vec2(5, 1));
  recorder.afterTick();
  in.pointerMoved(vec2(6, 1));
  using K = InputEvent::Kind;
  std::vector<std::pair<K, float>> kept;
  for (const ReplayEvent& e : recorder.replay().events)
    kept.emplace_back(e.input.kind, e.input.position.x);
  const std::vector<std::pair<K, float>> expected = {
      {K::PointerMove, 2}, {K::PointerPress, 3}, {K::PointerMove, 5}, {K::PointerMove, 6}};
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(recorder.replay().events.back().tick, 1u);
}

// The focus and the screen come back at their ticks, as the window or the page reported them.
TEST(Replay, FocusAndScreenComeBackAtTheirTicks) {
  Engine engine;
  Replay r;
  r.ticks = 4;
  auto event = [](uint32_t tick, ReplayEvent::Kind kind, bool focused, vec2 screen) {
    ReplayEvent e;
    e.tick = tick;
    e.kind = kind;
    e.focused = focused;
    e.screen = screen;
    return e;
  };
  r.events = {event(1, ReplayEvent::Kind::Focus, false, vec2(0)),
              event(2, ReplayEvent::Kind::Screen, true, vec2(300, 200)),
              event(3, ReplayEvent::Kind::Focus, true, vec2(0))};
  ReplayPlayer player(r, nullptr);
  std::vector<std::pair<bool, float>> seen;
  while (player.beforeFrame(engine))
    seen.emplace_back(engine.applicationPaused(), engine.screenSize().x);
  const std::vector<std::pair<bool, float>> expected = {
      {false, 540}, {true, 540}, {true, 300}, {false, 300}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(player.done());
}

// The autoplayer played a level and a half while the recorder listened; the replay alone, on a
// fresh engine, plays the same trace line for line, and nothing past the recorded ticks.
TEST(Replay, ARecordedRunPlaysAgainLineForLine) {
  const AutoplayOptions options = autoplayOptions(2, 11, FinishChoice::Mixed);
  std::string recorded;
  Replay replay;
  {
    GameRun run(11);
    ReplayRecorder recorder(run.engine, 11, kVersion);
    Autoplayer player(options, nullptr);
    struct Both : SimDriver {
      ReplayRecorder& rec;
      Autoplayer& player;
      Both(ReplayRecorder& r, Autoplayer& p) : rec(r), player(p) {}
      bool beforeFrame(Engine& e) override {
        rec.beforeTick(e);
        return player.beforeFrame(e);
      }
      void afterFrame(Engine& e) override {
        player.afterFrame(e);
        rec.afterTick();
      }
      std::string summary(Engine& e) const override { return player.summary(e); }
    } both(recorder, player);
    runHeadless(run.engine, 2400, &both);
    ASSERT_GE(player.finished().size(), 1u) << player.error();
    recorded = run.trace();
    replay = recorder.replay();
  }
  std::string error;
  auto decoded = decodeReplay(encodeReplay(replay), kVersion, error);
  ASSERT_TRUE(decoded) << error;
  GameRun again(999);  // the replay's own seed wins
  prepareReplay(again.engine, *decoded);
  std::ostringstream printed;
  ReplayPlayer player(std::move(*decoded), &printed);
  const HeadlessResult r = runHeadless(again.engine, 100'000, &player);
  EXPECT_EQ(r.frames, 2400);
  EXPECT_TRUE(player.done());
  EXPECT_EQ(again.trace(), recorded);
  EXPECT_NE(printed.str().find("level 1"), std::string::npos) << printed.str();
}

}  // namespace
}  // namespace tr::test
