/*
 * Puts the gallery of screen effects on the command line: parsing fills `own`, then the run either
 * prints the listing and ends, or turns those values into a gallery start that is handed over as
 * the scenes are registered, before the window opens.
 */
#include <iostream>

#include "app/cli_commands.h"
#include "app/cli_game.h"
#include "app/cli_options.h"

namespace tr::cli {

void addEffectsOptions(CLI::App& cmd, CommandLine& line, EffectsOptions& own) {
  addWindowOptions(cmd, line);
  cmd.add_option("--effect", own.effect,
                 "Open this effect large (its class name, \"_Custom\" optional)");
  cmd.add_option("--set", own.settings, "FIELD=VALUE for the effect (repeatable)")->take_all();
  cmd.add_option("--picture", own.picture, "What the effect is shown over: scene, panel or sprite");
  cmd.add_flag("--paused", own.paused, "Start with time stopped");
  cmd.add_flag("--list", own.list, "Print every effect with its fields, ranges and defaults");
}

int runEffects(const CommandLine& line, const EffectsOptions& own, const WindowDefaults& window) {
  // The listing needs no engine, nor a data folder.
  if (own.list) {
    std::cout << effectsListing();
    return 0;
  }
  // An empty start is not a tool's run, so unless an option such as --screenshot makes it one, the
  // player's stored progress is opened.
  GameRun game(line, {});
  if (int code = game.open()) return code;
  std::string error;
  auto start = galleryStartFrom(own.effect, own.settings, own.picture, error);
  if (!start) {
    std::cerr << "throwrun effects: " << error << "\n";
    return kUsageError;
  }
  // The flag can only add a pause; one already set in the start holds without it.
  start->paused = start->paused || own.paused;
  game.loadScene(&GameScenes::effects, *start);
  return game.runInWindow(window);
}

}  // namespace tr::cli
