#include "app/settings_command.h"

#include <optional>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace tr {
namespace {

constexpr const char* kUsage =
    "usage: throwrun settings [--data-dir DIR] list | get KEY | set KEY VALUE | reset\n";

int usage(std::ostream& err, const std::string& problem) {
  err << "settings: " << problem << "\n" << kUsage;
  return 2;
}

// The store reports damage and failed saves to its log; the player reads them here.
void showLog(const Log& log, std::ostream& err) {
  for (const std::string& line : log.recent()) err << line << "\n";
}

}  // namespace

int runSettingsCommand(const std::vector<std::string>& args,
                       const std::filesystem::path& dataFolder, std::ostream& out,
                       std::ostream& err) {
  if (args.empty()) return usage(err, "no command given");
  const std::string& verb = args[0];
  size_t wanted = verb == "list" || verb == "reset" ? 1 : verb == "get" ? 2 : verb == "set" ? 3 : 0;
  if (wanted == 0) return usage(err, "unknown command \"" + verb + "\"");
  if (args.size() < wanted) return usage(err, "\"" + verb + "\" needs more arguments");
  if (args.size() > wanted) return usage(err, "too many arguments for \"" + verb + "\"");

  std::optional<int> newValue;
  if (verb == "set") {
    newValue = parseSettingValue(args[2]);
    if (!newValue)
      return usage(err, "VALUE must be a whole number from -2147483648 to 2147483647, not \"" +
                            args[2] + "\"");
  }
  if (dataFolder.empty()) {
    err << "settings: no data folder (set XDG_DATA_HOME or HOME, or pass --data-dir DIR)\n";
    return 1;
  }

  Time time;
  Trace trace(time);
  Log log(trace);
  SettingsStore store(trace, log);
  bool opened = store.open(dataFolder);
  showLog(log, err);
  log.clearRecent();
  if (!opened) {
    err << "settings: cannot use the data folder " << dataFolder.string() << "\n";
    return 1;
  }

  if (verb == "list") {
    // Keys escaped as in the file, so a key holding '=' or a line break still reads as one line.
    for (const auto& [key, value] : store.all())
      out << escapeSettingsKey(key) << '=' << value << '\n';
    return 0;
  }
  if (verb == "get") {
    auto value = store.find(args[1]);
    if (!value) {
      err << "settings: no stored value for \"" << args[1] << "\"\n";
      return 1;
    }
    out << *value << '\n';
    return 0;
  }
  if (verb == "set")
    store.setInt(args[1], *newValue);
  else
    store.deleteAll();
  bool saved = store.flush();
  showLog(log, err);
  if (!saved) {
    err << "settings: nothing was changed in " << store.filePath().string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tr
