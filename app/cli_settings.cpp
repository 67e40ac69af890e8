/*
 * Adds the options of the settings command and runs it without starting a game: it picks the data
 * folder, passes the words and both output streams on, and returns the command's result as the
 * exit code.
 */
#include <iostream>

#include "app/cli_commands.h"
#include "app/cli_game.h"
#include "app/cli_options.h"
#include "app/settings_command.h"

namespace tr::cli {

void addSettingsOptions(CLI::App& cmd, CommandLine& line, SettingsOptions& own) {
  addDataDirOption(cmd, line.dataDir, DataDefault::PlayersFolder);
  cmd.add_option("words", own.words, "list | get KEY | set KEY VALUE | reset");
  cmd.add_flag("--new-key", own.newKey, "Let set store a key the game does not use");
}

int runSettings(const CommandLine& line, const SettingsOptions& own, const WindowDefaults&) {
  // The player's own folder, even where a tool's option came before the command.
  const DataFolder data = chooseDataFolder(line.dataDir, false);
  SettingsCommandOptions options;
  options.newKey = own.newKey;
  // A problem met while choosing the folder travels along with the path instead of ending the run
  // here.
  options.noFolderReason = data.problem;
  return runSettingsCommand(own.words, data.path, std::cout, std::cerr, options);
}

}  // namespace tr::cli
