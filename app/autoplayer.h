#pragma once
// Plays levels of the game scene headless through pointer input only, as a person would: waits
// for the loading screen to close, presses the touch pad, drags sideways toward energy-up gates
// and around knock-back obstacles, and presses a finish button once it is shown. It looks at the
// scene only as a player looks at the screen (where the gates and the runner are, what is shown).
// Its own choices come from its own generator, so the game's shared random sequence is the same
// with or without it.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/level_observer.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace tr {

enum class FinishChoice { Reward, NoThanks, Mixed };

struct AutoplayOptions {
  int levels = 1;
  uint64_t seed = 0;
  FinishChoice choice = FinishChoice::Mixed;
  std::optional<float> skill;        // 0..1; empty: drawn anew for each level
  float levelTimeLimit = 120;        // simulated seconds a level may take
};

class Autoplayer final : public SimDriver {
 public:
  // Finished levels are reported on `out`, one line each (nullptr: silent).
  Autoplayer(const AutoplayOptions& options, std::ostream* out);

  bool beforeFrame(Engine& engine) override;
  void afterFrame(Engine& engine) override;
  std::string summary(Engine& engine) const override;

  // Why the run stopped early (a level that did not finish in time), empty if it did not.
  const std::string& error() const { return error_; }
  const std::vector<LevelRecord>& finished() const { return finished_; }
  bool done() const { return static_cast<int>(finished_.size()) >= options_.levels; }

 private:
  enum class Phase { Loading, Running, Watching, Finishing };

  void startLevel(Engine& engine);
  void steer(Engine& engine);
  void finish(Engine& engine);
  // The runner's steering target (its node's local x) for the course ahead.
  float chooseTarget(Engine& engine, float x, float clamp);
  void press(Engine& engine, vec2 at);
  void release(Engine& engine);

  AutoplayOptions options_;
  std::ostream* out_;
  Random rng_;  // the autoplayer's own choices; never the game's generator
  LevelObserver observer_;
  std::vector<LevelRecord> finished_;
  std::string error_;

  // The level under way.
  const void* scene_ = nullptr;  // identity of the scene being played
  Phase phase_ = Phase::Loading;
  double levelStart_ = 0;
  float skill_ = 0;
  bool wantReward_ = true;
  float target_ = 0;
  float retargetAt_ = 0;  // simulated time of the next random drag (low skill)
  float waitUntil_ = 0;   // finish buttons: a person's reaction time
  bool pointerDown_ = false;
  vec2 pointer_{0};
  int pressFrames_ = 0;   // frames the finish-button press has been held
};

}  // namespace tr
