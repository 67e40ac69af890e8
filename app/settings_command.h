#pragma once
// `throwrun settings list | get KEY | set KEY VALUE | reset`: lets players and testers see, edit
// and reset the stored progress in a data folder. `args` are the words after "settings".
//
// Exit codes: 0 done; 1 a missing key or a store that cannot be read or saved; 2 bad usage.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tr {

int runSettingsCommand(const std::vector<std::string>& args,
                       const std::filesystem::path& dataFolder, std::ostream& out,
                       std::ostream& err);

}  // namespace tr
