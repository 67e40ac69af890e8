#pragma once
// Replays: a played run kept as what went into it, so it plays again tick for tick, headless, in
// a window or in the page. A game is its seed, the progress it started from, the screen it was
// laid out on and each tick's input (every event the back-ends reported to Input, and the focus
// coming and going); the rest follows deterministically.
//
// The file is binary and small: a header, then one record per event, each carrying the ticks
// since the one before, and a CRC-32 of every byte before it at the end. Little-endian; floats
// are kept bit for bit, as the game must see the very same numbers.
//
//   "TRREPLAY" | format (1 byte) | build version (length, bytes) | seed (8) | screen w, h (f32)
//   | settings: count, then (key length, key, zigzag value) | ticks run | events | end | crc32

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/headless_runner.h"
#include "app/level_observer.h"
#include "platform/core/input.h"
#include "platform/core/math.h"

namespace tr {

class Engine;

struct ReplayEvent {
  enum class Kind : uint8_t { Input, Focus, Screen };
  uint32_t tick = 0;  // the tick it comes before, counted from 0
  Kind kind = Kind::Input;
  InputEvent input;     // Kind::Input
  bool focused = true;  // Kind::Focus: the window or page has the focus again (false: lost it)
  vec2 screen{0};       // Kind::Screen: the screen's new size in pixels
};

struct Replay {
  std::string version;  // the build that recorded it
  uint64_t seed = 0;
  vec2 screen{540, 960};
  std::vector<std::pair<std::string, int>> settings;  // the stored progress it started from
  uint32_t ticks = 0;                                 // how many ticks the run played
  std::vector<ReplayEvent> events;                    // in order
};

std::string encodeReplay(const Replay& replay);
// The replay in `bytes`, or nothing with `error` saying why (cut, damaged, not a replay, made
// by another build). Never trusts a count or a length the bytes claim.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string_view thisVersion,
                                   std::string& error);

bool writeReplayFile(const std::filesystem::path& path, const Replay& replay, std::string& error);
std::optional<Replay> readReplayFile(const std::filesystem::path& path,
                                     std::string_view thisVersion, std::string& error);

// Puts the engine where the recorded run started: its seed, stored progress and screen. Before
// the first frame (and before the trace opens, so the setup writes no lines of its own).
void prepareReplay(Engine& engine, const Replay& replay);

// Takes down a run as it plays. The runner tells it the focus and each tick; the input it hears
// from Input itself, so whoever feeds Input (the window, the page, the autoplayer) is recorded.
class ReplayRecorder final : public InputListener {
 public:
  // Starts with the engine as it stands before the first frame.
  ReplayRecorder(Engine& engine, uint64_t seed, std::string version);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void inputEvent(const InputEvent& event) override;
  void focus(bool focused);
  // Just before a tick runs: a resized screen is part of its input.
  void beforeTick(Engine& engine);
  void afterTick() { ++replay_.ticks; }

  const Replay& replay() const { return replay_; }

 private:
  Engine& engine_;
  Replay replay_;
  vec2 screen_{0};
};

// Plays a replay's input into the engine, tick by tick, as a runner's driver; stops after the
// last recorded tick.
// last recorded tick. Finished levels are reported on `out` as sim reports them (nullptr: silent),
// with their trace lines when `watchLevels` (a runner that watches the levels itself says no).
class ReplayPlayer final : public SimDriver {
 public:
  ReplayPlayer(Replay replay, std::ostream* out, bool watchLevels = true);

  bool beforeFrame(Engine& engine) override;
  void afterFrame(Engine& engine) override;
  std::string summary(Engine& engine) const override;
  const Replay& replay() const { return replay_; }
  bool done() const { return tick_ >= replay_.ticks; }

 private:
  Replay replay_;
  std::ostream* out_;
  std::optional<LevelObserver> observer_;
  int levels_ = 0;
  uint32_t tick_ = 0;
  size_t next_ = 0;
};

}  // namespace tr
