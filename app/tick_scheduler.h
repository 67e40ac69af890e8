#pragma once
// The game runs in logical ticks of 1/60 s whatever the display draws: a drawn frame runs as
// many ticks as the real time since the last one calls for, so a 30 Hz phone runs two a frame,
// a 144 Hz monitor mostly one and sometimes none, and the game plays at one speed on all of
// them. A device too slow to keep up runs at most kMaxTicksPerFrame a frame and drops the rest:
// the game then plays slower than real time rather than in ever longer bursts.
//
// Pure arithmetic over the seconds it is given, so the window loop's pacing can be tested with a
// made-up clock.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tr {

inline constexpr double kTicksPerSecond = 60;
inline constexpr float kTickSeconds = 1.f / 60.f;  // the engine frame one tick runs

class TickScheduler {
 public:
  // Enough for a device drawing 10 frames a second to keep the game's speed.
  static constexpr int kMaxTicksPerFrame = 6;

  // A drawn frame starts at `now` (seconds on a steady clock): how many ticks it runs. The first
  // frame after a start or restart runs one.
  int ticksDue(double now) {
    if (!started_) {
      started_ = true;
      last_ = now;
      owed_ = 0;
      return 1;
    }
    double elapsed = std::max(0.0, now - last_) * kTicksPerSecond;
    last_ = now;
    // A frame of a 60 Hz display that comes a hair early or late would otherwise beat between
    // none and two ticks: a frame within kSnap of whole ticks counts as that many.
    const double whole = std::round(elapsed);
    if (whole >= 1 && std::abs(elapsed - whole) < kSnap) elapsed = whole;
    owed_ += elapsed;
    auto due = static_cast<int64_t>(std::floor(owed_));
    owed_ -= static_cast<double>(due);
    if (due > kMaxTicksPerFrame) {
      dropped_ += due - kMaxTicksPerFrame;
      due = kMaxTicksPerFrame;
    }
    return static_cast<int>(due);
  }
  // Seconds from `now` until the next tick is due (for a loop that has no vsync to wait on).
  double secondsToNextTick(double now) const {
    if (!started_) return 0;
    const double owed = owed_ + std::max(0.0, now - last_) * kTicksPerSecond;
    return owed >= 1 ? 0 : (1 - owed) / kTicksPerSecond;
  }
  // After a stop (a pause, a minimised window) the game goes on where it was, not with the
  // ticks of the time it stood still.
  void restart() { started_ = false; }
  // Ticks given up so far because the device could not keep up.
  int64_t dropped() const { return dropped_; }

 private:
  static constexpr double kSnap = 0.1;  // of a tick: under two milliseconds
  double last_ = 0, owed_ = 0;
  int64_t dropped_ = 0;
  bool started_ = false;
};

}  // namespace tr
