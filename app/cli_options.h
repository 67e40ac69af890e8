#pragma once
// The groups of options several commands take, each bound to the shared command line. Every
// command lists the options that apply to it, the shared ones included, in the order added here.

#include <CLI/CLI.hpp>

#include <string>

#include "app/cli_command.h"

namespace tr::cli {

// Where a run keeps its progress when --data-dir is not given.
enum class DataDefault {
  PlayersFolder,  // the player's save
  InMemory,       // a tool's run: the player's save only when asked for
};
void addDataDirOption(CLI::App& cmd, std::string& dataDir, DataDefault fallback);

// What every run of the game takes: --data-dir, --cache-dir, --seed, --trace, --frames, --verbose.
void addRunOptions(CLI::App& cmd, CommandLine& line, DataDefault fallback);

// A run in a window: the run's options, then --screenshot, --fullscreen or --windowed, --window.
void addWindowOptions(CLI::App& cmd, CommandLine& line);

// --replay, after the run's options: a replay brings its own seed and progress.
void addReplayOption(CLI::App& cmd, CommandLine& line);

}  // namespace tr::cli
