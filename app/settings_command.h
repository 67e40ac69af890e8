#pragma once
// `throwrun settings list | get KEY | set KEY VALUE | reset`: lets players and testers see, edit
// and reset the stored progress in a data folder. `args` are the words after "settings".
// Reading (list, get) creates and changes nothing; set and reset refuse while a game runs on
// the folder.
//
// Exit codes: 0 done; 1 a missing key, a running game, or a store that cannot be read or saved;
// 2 bad usage.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tr {

class SettingsStore;

struct SettingsCommandOptions {
  bool newKey = false;  // set may store a key the game does not use
  // Why there is no data folder, when `dataFolder` is empty (said instead of the usual hint).
  std::string noFolderReason;
};

int runSettingsCommand(const std::vector<std::string>& args,
                       const std::filesystem::path& dataFolder, std::ostream& out,
                       std::ostream& err, const SettingsCommandOptions& options = {});

// Opens a game's store on `dataFolder` (play, sim, sandbox, effects): 0 when the game may go on
// (perhaps with progress in memory only, which the store has said), else the exit code, with
// one line on `err` (another game holds the folder, or it cannot be made).
int openGameSettings(SettingsStore& store, const std::filesystem::path& dataFolder,
                     std::ostream& err);

}  // namespace tr
