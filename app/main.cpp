// throwrun: the game in a window, and its headless, sandbox, effects and settings commands.

#include <CLI/CLI.hpp>
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cli_command.h"
#include "app/cli_commands.h"
#include "app/cli_suggest.h"
#include "app/start_phases.h"

namespace {

using tr::cli::command;

// The game's own window: portrait 540 x 960 until the player sizes it, then as they left it.
const tr::cli::WindowDefaults kGameWindow{"Throwrun", std::nullopt, true};
// A tool's window leaves the game's remembered one alone.
tr::cli::WindowDefaults toolWindow(std::string title, glm::ivec2 size) {
  return {std::move(title), size, false};
}

// The commands, in the order the help lists them. The first is also the top level's: `throwrun
// --seed 3` plays. The sandbox drives landscape; the gallery keeps a tall window, its field
// panel under the large picture.
const tr::cli::Command kCommands[] = {
    command("play", "The game in a window (the default)", tr::cli::addPlayOptions, tr::cli::runPlay,
            kGameWindow),
    command("sim", "Run headless at a fixed 1/60 s a frame, print a summary",
            tr::cli::addSimOptions, tr::cli::runSim, kGameWindow),
    command("sandbox", "The vehicle sandbox scene in a window", tr::cli::addSandboxOptions,
            tr::cli::runSandbox, toolWindow("Throwrun sandbox", {960, 540})),
    command("effects", "A gallery of the screen effects in a window", tr::cli::addEffectsOptions,
            tr::cli::runEffects, toolWindow("Throwrun effects", {720, 1280})),
    command("settings", "See, edit and reset stored progress: list, get KEY, set KEY VALUE, reset",
            tr::cli::addSettingsOptions, tr::cli::runSettings),
};

// After a usage error: the command or option nearest to a mistyped one.
void suggestNearest(CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> commands, options;
  CLI::App* given = &app;
  for (CLI::App* c : app.get_subcommands([](CLI::App*) { return true; })) {
    commands.push_back(c->get_name());
    if (!args.empty() && args[0] == c->get_name()) given = c;
  }
  for (const CLI::Option* o : given->get_options())
    for (const std::string& name : o->get_lnames()) options.push_back("--" + name);
  if (auto s = tr::suggestFor(args, commands, options))
    std::cerr << "throwrun: " << s->typed << ": did you mean `" << s->meant << "`?\n";
}

int run(int argc, char** argv) {
  CLI::App app{"Throwrun: a 3D throwing game. Without a command it plays the game in a window.",
               "throwrun"};
  app.set_version_flag("--version", std::string("throwrun ") + THROWRUN_VERSION,
                       "Print the version and exit");
  std::vector<CLI::App*> subcommands;
  for (const tr::cli::Command& c : kCommands)
    subcommands.push_back(app.add_subcommand(std::string(c.name), std::string(c.summary)));
  app.require_subcommand(0, 1);

  tr::cli::CommandLine line;
  const tr::cli::Command& topLevel = kCommands[0];
  const tr::cli::CommandRun runTopLevel = topLevel.setUp(app, line);
  std::vector<tr::cli::CommandRun> runs;
  for (size_t i = 0; i < std::size(kCommands); ++i)
    runs.push_back(kCommands[i].setUp(*subcommands[i], line));

  // The version flag answers as soon as it is read, so what else the line asks would go unseen.
  if (argc > 2 && std::find(argv + 1, argv + argc, std::string_view("--version")) != argv + argc) {
    std::cerr << "throwrun: --version takes nothing else\nRun with --help for more information.\n";
    return tr::cli::kUsageError;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);  // help and version print to standard output and succeed
    if (code != 0) suggestNearest(app, std::vector<std::string>(argv + 1, argv + argc));
    return code == 0 ? 0 : tr::cli::kUsageError;
  }
  for (size_t i = 0; i < std::size(kCommands); ++i)
    if (subcommands[i]->parsed()) return runs[i](line, kCommands[i].window);
  return runTopLevel(line, topLevel.window);
}

}  // namespace

int main(int argc, char** argv) {
  tr::start_phases::begin();
  try {
    const int code = run(argc, argv);
#if defined(__EMSCRIPTEN__) && THROWRUN_HAS_WINDOW
    // The page keeps its runtime after main returns: an error must end it for the page to say so.
    if (code != 0) emscripten_force_exit(code);
#endif
    return code;
  } catch (const std::bad_alloc&) {
    std::fputs("throwrun: out of memory\n", stderr);
    return 1;
  } catch (const std::length_error&) {
    // A size beyond what a container can hold: the same as running out of memory to the player.
    std::fputs("throwrun: out of memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "throwrun: %s\n", e.what());
    return 1;
  }
}
