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
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace tr {

class ObstacleManager;

enum class FinishChoice { Reward, NoThanks, Mixed };

struct AutoplayOptions {
  int levels = 1;
  uint64_t seed = 0;
  FinishChoice choice = FinishChoice::Mixed;
  std::optional<float> skill;        // 0..1; empty: drawn anew for each level
  float levelTimeLimit = 120;        // simulated seconds a level may take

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
  std::string summary(Engine& engine) const override;

  // Why the run stopped early (a level that did not finish in time), empty if it did not.
  const std::string& error() const { return error_; }
  const std::vector<LevelRecord>& finished() const { return finished_; }
  bool done() const { return static_cast<int>(finished_.size()) >= options_.levels; }

 private:
  enum class Phase { Loading, Running, Watching, Finishing };

  void startLevel(Engine& engine);
  void collectGates(Engine& engine);
  void steer(Engine& engine);
  void finish(Engine& engine);
  // Where the runner's steering node (its local x) should go, given the course ahead.
  float chooseTarget(Engine& engine, float x, float clamp);
  // A box on the track as the player sees it, relative to the runner: centre and half extents.
  struct Body {
    float x, z, halfW, halfD;
  };
  static Body runnerBody(Engine& engine);
  static std::optional<Body> gateBody(const ObstacleManager& gate);
  static bool isKnockBack(const ObstacleManager& gate);
  // The knock-back obstacle the runner is touching (or nearest to) as it is knocked back.
  Ref<ObstacleManager> nearestKnockBack(Engine& engine);
  void press(Engine& engine, vec2 at);
  void release(Engine& engine);
  static float now(const Engine& engine);  // simulated seconds

  AutoplayOptions options_;
  std::ostream* out_;
  Random rng_;  // the autoplayer's own choices; never the game's generator
  LevelObserver observer_;
  std::vector<LevelRecord> finished_;
  std::string error_;

  // The level under way.
  ObjectId controller_;  // its GameManager
  Phase phase_ = Phase::Loading;
  float levelStart_ = 0;
  int levelsAtStart_ = -1;  // levels finished when the timer last started
  float skill_ = 0;
  bool wantReward_ = true;
  std::vector<Ref<ObstacleManager>> gates_;  // the course, as seen once the loading has gone
  float waitUntil_ = -1;    // a person's reaction time
  float decideAt_ = 0;      // when the player next changes its intention
  bool skilled_ = false;    // this intention steers by the course, not at random
  float randomTarget_ = 0;  // where an unskilled intention drags to
  float waryUntil_ = -1;    // minding knock-back obstacles after being knocked back
  bool wasKnocked_ = false;
  Ref<ObstacleManager> knocker_;  // the obstacle that knocked the runner back, until passed
  bool clicked_ = false;
  bool pointerDown_ = false;
  vec2 pointer_{0};
};

}  // namespace tr
