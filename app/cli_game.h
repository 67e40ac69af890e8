#pragma once
// What the commands that play the game (play, sim, sandbox, effects) share, in the order a run
// takes it: the data folder chosen, a display asked for, the engine made, the replay, the trace
// and the stored progress opened, the generator seeded, the scenes registered and the command's
// loaded; then the run in a window, and what ends every run (the progress saved, the trace
// flushed).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/cli_command.h"
#include "scenes/scene_registry.h"

namespace tr {
class Engine;
class ReplayPlayer;
}  // namespace tr

namespace tr::cli {

struct DataFolder {
  std::filesystem::path path;  // empty: the progress is kept in memory only
  bool toolInMemory = false;   // a tool's run given no folder
  std::string problem;         // why the default folder cannot be used, when it cannot
};
// A tool's run is not the player's game: it never touches the player's save unless it is given
// a folder. A home folder that does not exist is not made: the default folders are then unused.
DataFolder chooseDataFolder(const std::string& dataDir, bool toolRun);

// The exit code of a run a stop signal ended: 128 + its number, as a shell reports it.
int stoppedBy(int signal, bool saved = false);

// What kind of run a command makes, beyond what the shared options say.
struct GameStart {
  // A tool's run, the same each time and shown in no window (sim, a scripted drive). Offscreen
  // pictures, the autoplayer and replays are tools' runs too, by their options.
  bool tool = false;
  // What the note that a tool's progress stays in memory calls the run; empty: no note (a
  // drive stores nothing).
  std::string_view name;
  // A replay prints the level lines it plays (sim's summary goes with them).
  bool replayLevelLines = false;
};

class GameRun {
 public:
  GameRun(const CommandLine& line, GameStart start) : line_(line), start_(start) {}

  // Everything up to the scenes: 0 to go on, else the exit code, its reason said on standard
  // error.
  int open();
  // Registers the scenes (the effects gallery opening at `gallery`) and loads the one `scene`
  // names.
  void loadScene(int GameScenes::*scene, const GalleryStart& gallery = {});

  Engine& engine() { return *engine_; }
  ReplayPlayer* replayer() { return replayer_.get(); }

  // Waits for the last save: false, and said, when the run's progress could not be stored.
  bool savedAll();
  // `code`, or a failure when the trace has lines missing: then it is not the run's trace.
  int finish(int code);
  // The run in a window, or offscreen with --screenshot, to its end: the exit code.
  int runInWindow(const WindowDefaults& defaults);

 private:
  int openReplay();    // with --replay: 0, or the exit code
  int openProgress();  // the stored progress, or why it is kept in memory: 0, or the exit code
  void seedGenerator();

  const CommandLine& line_;
  GameStart start_;
  DataFolder data_;
  // Shared, as the browser's frame loop keeps it after the command has handed over.
  std::shared_ptr<Engine> engine_;
  std::shared_ptr<ReplayPlayer> replayer_;
  uint64_t seed_ = 0;  // the one the run plays, for its replay
};

}  // namespace tr::cli
