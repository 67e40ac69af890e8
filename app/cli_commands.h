#pragma once
// The commands of the command line, one file each (app/cli_<command>.cpp): what only that
// command takes, how its options are added and how it runs. The table in app/main.cpp lists
// them with their names, summaries and windows.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "app/cli_command.h"

namespace tr::cli {

// For a command that takes only shared options.
struct NoOwnOptions {};

// `throwrun play`, and the top level: the game in a window.
void addPlayOptions(CLI::App& cmd, CommandLine& line, NoOwnOptions& own);
int runPlay(const CommandLine& line, const NoOwnOptions& own, const WindowDefaults& window);

// `throwrun sim`: headless at a fixed 1/60 s a frame, autoplayed with --levels.
struct SimOptions {
  int levels = 0;
  std::string choice = "mixed";
  std::optional<float> skill;
};
void addSimOptions(CLI::App& cmd, CommandLine& line, SimOptions& own);
int runSim(const CommandLine& line, const SimOptions& own, const WindowDefaults& window);

// `throwrun sandbox`: the vehicle sandbox in a window, or driven headless from a script.
struct SandboxOptions {
  std::string script;
  int telemetry = 0;
};
void addSandboxOptions(CLI::App& cmd, CommandLine& line, SandboxOptions& own);
int runSandbox(const CommandLine& line, const SandboxOptions& own, const WindowDefaults& window);

// `throwrun effects`: the gallery of screen effects, or their listing.
struct EffectsOptions {
  std::string effect, picture;
  std::vector<std::string> settings;
  bool list = false, paused = false;
};
void addEffectsOptions(CLI::App& cmd, CommandLine& line, EffectsOptions& own);
int runEffects(const CommandLine& line, const EffectsOptions& own, const WindowDefaults& window);

// `throwrun settings`: see, edit and reset the stored progress.
struct SettingsOptions {
  std::vector<std::string> words;
  bool newKey = false;
};
void addSettingsOptions(CLI::App& cmd, CommandLine& line, SettingsOptions& own);
int runSettings(const CommandLine& line, const SettingsOptions& own, const WindowDefaults& window);

}  // namespace tr::cli
