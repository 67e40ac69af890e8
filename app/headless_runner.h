#pragma once
// Headless runs: the loaded scene at a fixed 1/60 s of real time per frame, as fast as the
// machine allows, never sleeping, with no window and no sound device. The same seed gives the
// same run.

#include <array>
#include <cstdint>
#include <string>

namespace tr {

class Engine;

// The most frames a run takes, by --frames or a script's last event: 19 days at 60 a second.
inline constexpr int kMaxRunFrames = 100'000'000;

// Plays a headless run beyond plain frames (the autoplayer feeds input and counts levels).
class SimDriver {
 public:
  virtual ~SimDriver() = default;
  // Before each frame; false ends the run.
  virtual bool beforeFrame(Engine& engine) = 0;
  // After each frame, while its outcome (a pending scene load, say) can still be seen.
  virtual void afterFrame(Engine& /*engine*/) {}
  // Once the run's frames are over, however it ended.
  virtual void afterRun(Engine& /*engine*/) {}
  // Appended to the run's summary line.
  virtual std::string summary(Engine& engine) const = 0;
};

// The mean of the slowest 1% of a run's frame times, in a fixed amount of memory however long
// the run: times are counted in buckets a fraction of a percent wide (log-spaced from 1 us to
// 100 s), each with the sum of its times, so whole buckets add exactly and only the one bucket
// that straddles the 1% is taken at its mean.
class WorstFrames {
 public:
  static constexpr int kBuckets = 4096;
  void add(float ms);
  int64_t count() const { return count_; }
  double worstPercentMs() const;

 private:
  std::array<int64_t, kBuckets> counts_{};
  std::array<double, kBuckets> sums_{};
  int64_t count_ = 0;
};

struct HeadlessResult {
  int frames = 0;
  double wallSeconds = 0;
  // The mean wall time of the slowest 1% of frames that load no scene (a load builds the whole
  // scene and is slow by design): how much a player feels the frames that stall.
  double worstPercentMs = 0;
  // The slowest frame that loads a scene again after the first (a level change, which should
  // not wait on the disk; the first load also makes the assets).
  double slowestReloadMs = 0;
  // The stop signal that ended the run early (installStopSignals), or 0.
  int stoppedBy = 0;
};

// Runs up to `frames` frames (a driver may end sooner).
HeadlessResult runHeadless(Engine& engine, int frames, SimDriver* driver = nullptr);

// The one line a sim run prints at its end.
std::string headlessSummary(Engine& engine, const HeadlessResult& result, const SimDriver* driver);

}  // namespace tr
