#pragma once
// The command line as a table of commands (the table is in app/main.cpp). A row names its
// command, adds its options, runs it from what they were given and holds the window it opens.
// What several commands take is bound once, in `CommandLine`; what one command alone takes lives
// with that command (app/cli_commands.h).

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/math.h"

namespace tr::cli {

// Usage errors (a wrong flag, a bad value) end the program with this code, as shells expect.
inline constexpr int kUsageError = 2;

// The options several commands take. The top level takes play's, bound to these same values, so
// what is given before a command reaches it: `throwrun --seed 3 sim` seeds the sim.
struct CommandLine {
  std::string dataDir;
  std::optional<std::string> cacheDir;
  std::optional<uint64_t> seed;
  std::string tracePath;
  std::optional<int> frames;
  bool verbose = false;
  std::string screenshot;
  bool fullscreen = false, windowed = false;
  std::string windowSize;
  bool autoplay = false;
  std::string recordPath, replayPath;
};

// The window a command opens, where its options do not say otherwise.
struct WindowDefaults {
  std::string title;
  std::optional<glm::ivec2> startSize;  // before one is remembered; unset: portrait 540 x 960
  bool remember = true;  // keeps its size and state for the next start: the game's own window
};

// Runs the parsed command: the process's exit code.
using CommandRun = std::function<int(const CommandLine& line, const WindowDefaults& window)>;

struct Command {
  std::string_view name, summary;  // as the help lists them
  // Adds the command's options to `cmd`, the shared ones bound to `line`, and gives back what
  // runs the command once the line is parsed.
  std::function<CommandRun(CLI::App& cmd, CommandLine& line)> setUp;
  WindowDefaults window;
};

// A row of the table. `Own` holds what only this command takes: `addOptions` binds it to the
// command's options and `run` reads it.
template <class Own>
Command command(std::string_view name, std::string_view summary,
                void (*addOptions)(CLI::App& cmd, CommandLine& line, Own& own),
                int (*run)(const CommandLine& line, const Own& own, const WindowDefaults& window),
                WindowDefaults window = {}) {
  auto setUp = [addOptions, run](CLI::App& cmd, CommandLine& line) -> CommandRun {
    auto own = std::make_shared<Own>();
    addOptions(cmd, line, *own);
    return [own, run](const CommandLine& parsed, const WindowDefaults& defaults) {
      return run(parsed, *own, defaults);
    };
  };
  return {name, summary, std::move(setUp), std::move(window)};
}

}  // namespace tr::cli
