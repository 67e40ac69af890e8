/*
 * Adds the options of an interactive run and carries it out: a GameRun is built from the parsed
 * line, opened, given the game scene and handed to the window loop, whose result becomes the exit
 * code.
 */
#include "app/cli_commands.h"
#include "app/cli_game.h"
#include "app/cli_options.h"

namespace tr::cli {

void addPlayOptions(CLI::App& cmd, CommandLine& line, NoOwnOptions&) {
  addWindowOptions(cmd, line);
  auto* autoplay = cmd.add_flag(
      "--autoplay", line.autoplay,
      "Let the autoplayer play the game (with --screenshot: see any stage of a level)");
  cmd.add_option("--record", line.recordPath,
                 "Record a replay of this run into this file (its seed, progress and input)");
  addReplayOption(cmd, line);
  // excludes returns the option it was called on, so both exclusions belong to --replay;
  // --autoplay and --record can still go together.
  cmd.get_option("--replay")->excludes(autoplay)->excludes(cmd.get_option("--record"));
}

int runPlay(const CommandLine& line, const NoOwnOptions&, const WindowDefaults& window) {
  GameRun game(line, {});
  if (int code = game.open()) return code;
  game.loadScene(&GameScenes::game);
  return game.runInWindow(window);
}

}  // namespace tr::cli
