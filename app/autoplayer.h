#pragma once
// Plays levels of the game scene headless through pointer input only, as a person would: waits
// for the loading screen to close, presses the touch pad, steers through the run (the steering
// policy), and presses a finish button once it is shown. This is the phase driver: when each of
// those happens, with a person's reaction times, and the level's time limit, all in the
// game's time: it moves 1/60 s a tick wherever the game runs, so the same seed plays the same
// level in a window, in the page and headless, at any frame rate. It looks at the
// scene only as a player looks at the screen. Its own choices come from its own generator, so the
// game's shared random sequence is the same with or without it.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/level_observer.h"
#include "app/steering_policy.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace tr {

enum class FinishChoice { Reward, NoThanks, Mixed };

struct AutoplayOptions {
  int levels = 1;
  uint64_t seed = 0;
  FinishChoice choice = FinishChoice::Mixed;
  std::optional<float> skill;  // 0..1; empty: drawn anew for each level
  float levelTimeLimit = 120;  // simulated seconds a level may take

  // The most frames a run of these options takes at 60 frames a second: every level's limit and
  // a second more. A run that plays that long without an error is stuck outside the levels.
  int frameBound() const;
};

class Autoplayer final : public SimDriver {
 public:
  // Finished levels are reported on `out`, one line each (nullptr: silent).
  Autoplayer(const AutoplayOptions& options, std::ostream* out);

  bool beforeFrame(Engine& engine) override;
  void afterFrame(Engine& engine) override;
  // Saves (waiting for the disk) and prints the lines still held back.
  void afterRun(Engine& engine) override;
  std::string summary(Engine& engine) const override;

  // Why the run stopped early (a level that did not finish in time), empty if it did not.
  const std::string& error() const { return error_; }
  const std::vector<LevelRecord>& finished() const { return finished_; }
  bool done() const { return static_cast<int>(finished_.size()) >= options_.levels; }

 private:
  enum class Phase { Loading, Running, Watching, Finishing };

  void startLevel(Engine& engine);
  void finish(Engine& engine);
  static float now(const Engine& engine);  // simulated seconds

  AutoplayOptions options_;
  std::ostream* out_;
  Random rng_;  // the autoplayer's own choices; never the game's generator
  LevelObserver observer_;
  std::vector<LevelRecord> finished_;
  size_t printed_ = 0;            // of finished_: lines printed
  std::vector<uint64_t> stored_;  // of each finished level, its store's change mark
  void printLevels(size_t upTo);
  std::string error_;

  // The level under way.
  ObjectId controller_;  // its GameManager
  Phase phase_ = Phase::Loading;
  float levelStart_ = 0;
  int levelsAtStart_ = -1;  // levels finished when the timer last started
  bool wantReward_ = true;
  float waitUntil_ = -1;  // a person's reaction time
  bool clicked_ = false;
  SteeringPolicy policy_;
  Finger finger_;
};

}  // namespace tr
