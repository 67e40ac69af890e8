#pragma once
// Watches a level of the game scene from outside, as the platform does, and writes the trace's
// "level" line once the payout asks for the next scene load. The game components never write
// the trace themselves; sim and play share this one observer.
//
// It remembers what can no longer be read at the end: the level and kind the scene was loaded
// with, the energy and bounce counts at the release of the thrown copy, the finish button that
// was pressed and the balance before the payout.

#include <memory>
#include <optional>
#include <string>

namespace tr {

class Button;
class Engine;

struct LevelRecord {
  int level = 0;     // the stored level this scene was loaded to play
  int kind = 0;      // its throwable kind
  int layout = -1;   // course layout index, -1 when the course was not built
  float energy = 0;  // at the release
  int aproxBounce = 0;
  int maxBounce = 0;
  int zone = 0;        // last zone entered when the finish panel fixed the reward (0: none)
  int multiplier = 0;  // the reward tracker's value at the end
  std::string choice;  // "reward" or "nothanks"
  int credited = 0;    // coins added to the balance by the payout
  int balance = 0;     // stored balance after it
};

// One line of text for a finished level, as `throwrun sim` prints it.
std::string formatLevelLine(const LevelRecord& r);

class LevelObserver {
 public:
  LevelObserver();
  ~LevelObserver();
  LevelObserver(const LevelObserver&) = delete;
  LevelObserver& operator=(const LevelObserver&) = delete;

  // After each frame. Returns the record of a level whose payout has just asked for the next
  // scene load (and writes its trace line); empty otherwise.
  std::optional<LevelRecord> afterFrame(Engine& engine);

  // The level being watched now, as far as it is known.
  const LevelRecord& current() const;
  // The thrown copy has been released in this scene.
  bool released() const;
  int levelsFinished() const { return finished_; }

 private:
  struct State;
  // Notes the choice and the balance when the button is clicked.
  static void noteClicks(Button& button, const std::shared_ptr<State>& state, const char* choice);
  std::shared_ptr<State> state_;  // shared with the button bindings it adds
  int finished_ = 0;
};

}  // namespace tr
