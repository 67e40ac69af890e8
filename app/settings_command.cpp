/*
 * Checks the words of a settings command in stages (verb, argument count, key and value, data
 * folder) and only then opens the store, so bad usage returns 2 before the store is touched. The
 * key table in kStoredProgress supplies the names, ranges and defaults that the checks and
 * messages use. Values asked for go to `out`; complaints, notes and the store's own log lines go
 * to `err`. The game's own start shares the store but opens it with Play access, and unlike the
 * command it accepts a store held in memory only.
 */
#include "app/settings_command.h"

#include <climits>
#include <optional>

#include "app/cli_suggest.h"
#include "app/window_runner.h"
#include "game/stored_progress.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace tr {
namespace {

constexpr const char* kUsage =
    "usage: throwrun settings [--data-dir DIR] list | get KEY | set [--new-key] KEY VALUE | "
    "reset\n";

// Returns the exit code for bad usage, so a caller can print the problem and leave in one
// statement.
int usage(std::ostream& err, const std::string& problem) {
  err << "settings: " << problem << "\n" << kUsage;
  return 2;
}

// The store reports damage and failed saves to its log; the player reads them here.
void showLog(Log& log, std::ostream& err) {
  for (const std::string& line : log.recent()) err << line << "\n";
  // Cleared so that the second call, after a save, prints only what was logged since the first.
  log.clearRecent();
}

std::string knownKeys() {
  std::string list;
  for (const StoredKey& key : kStoredProgress) {
    if (!list.empty()) list += ", ";
    list += "\"" + std::string(key.name) + "\"";
  }
  return list;
}

// The values a game key takes, in words, for the message that refuses another.
std::string rangeText(const StoredKey& key) {
  // The order of the tests matters only for wording: 0 to 1 reads as a switch, an upper bound of
  // INT_MAX reads as no bound (0 to INT_MAX gives "0 or more"), and the rest name both ends.
  if (key.minValue == 0 && key.maxValue == 1) return "0 (off) or 1 (on)";
  if (key.maxValue == INT_MAX) return std::to_string(key.minValue) + " or more";
  return "from " + std::to_string(key.minValue) + " to " + std::to_string(key.maxValue);
}

static_assert(kStoredWindowSideMin == kMinWindowSide && kStoredWindowSideMax == kMaxWindowSide,
              "the stored window's sides are the ones --window takes");

}  // namespace

int runSettingsCommand(const std::vector<std::string>& args,
                       const std::filesystem::path& dataFolder, std::ostream& out,
                       std::ostream& err, const SettingsCommandOptions& options) {
  if (args.empty()) return usage(err, "no command given");
  const std::string& verb = args[0];
  // Counts the verb itself, so "set KEY VALUE" wants 3 words; 0 marks an unknown verb.
  size_t wanted = verb == "list" || verb == "reset" ? 1 : verb == "get" ? 2 : verb == "set" ? 3 : 0;
  if (wanted == 0) {
    const auto meant = nearestWord(verb, {"list", "get", "set", "reset"});
    return usage(err, "unknown command \"" + verb + "\"" +
                          (meant ? "; did you mean `" + *meant + "`?" : std::string()));
  }
  if (args.size() < wanted) return usage(err, "\"" + verb + "\" needs more arguments");
  if (args.size() > wanted) return usage(err, "too many arguments for \"" + verb + "\"");

  if (wanted >= 2 && args[1].empty()) return usage(err, "KEY must not be empty");
  std::optional<int> newValue;
  if (verb == "set") {
    newValue = parseSettingValue(args[2]);
    if (!newValue)
      return usage(err, "VALUE must be a whole number from -2147483648 to 2147483647, not \"" +
                            args[2] + "\"");
    // Null for a key outside the table. With newKey such a key passes with no range check, as
    // there is no range to hold it to; a known key keeps its range even then. For a key of 0 to 1,
    // the value 2 is refused with "takes 0 (off) or 1 (on), not 2".
    const StoredKey* key = findStoredKey(args[1]);
    if (!key && !options.newKey)
      return usage(err, "\"" + args[1] + "\" is not a key the game uses; the keys are " +
                            knownKeys() + " (add --new-key to store it anyway)");
    if (key && (*newValue < key->minValue || *newValue > key->maxValue))
      return usage(err, "\"" + args[1] + "\" (" + std::string(key->meaning) + ") takes " +
                            rangeText(*key) + ", not " + args[2]);
  }
  if (dataFolder.empty()) {
    if (!options.noFolderReason.empty())
      err << "settings: " << options.noFolderReason << "; pass --data-dir DIR\n";
    else err << "settings: no data folder (set XDG_DATA_HOME or HOME, or pass --data-dir DIR)\n";
    return 1;
  }

  const bool reading = verb == "list" || verb == "get";
  Time time;
  Trace trace(time);
  Log log(trace);
  // Warnings reach the player through showLog instead.
  log.setWarningEcho(false);
  SettingsStore store(trace, log);
  SettingsStore::Opened opened =
      store.open(dataFolder, reading ? SettingsStore::Access::Read : SettingsStore::Access::Edit);
  // Shown before the result is examined, so the store's reasons come ahead of the failure line
  // below.
  showLog(log, err);
  switch (opened) {
    case SettingsStore::Opened::Ready: break;
    case SettingsStore::Opened::Busy:
      err << "settings: another program holds the data folder " << dataFolder.string()
          << " (a running game, say); quit it, then try again (nothing was changed)\n";
      return 1;
    // Memory alone is no use here: an edit would be lost when the command exits.
    case SettingsStore::Opened::MemoryOnly:
    case SettingsStore::Opened::Failed:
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
    if (auto value = store.find(args[1])) {
      out << *value << '\n';
      return 0;
    }
    if (const StoredKey* key = findStoredKey(args[1])) {
      // The default goes to `out` just as a stored value would, so a script reading the output
      // still gets a bare number; the note that it is not stored goes to `err`.
      out << key->defaultValue << '\n';
      err << "settings: \"" << args[1] << "\" is not stored; " << key->defaultValue
          << " is the default the game uses (" << key->meaning << ")\n";
      return 0;
    }
    err << "settings: \"" << args[1]
        << "\" is not stored, and is not a key the game uses; the keys "
        << "are " << knownKeys() << "\n";
    return 1;
  }
  bool changed = true;
  // The value is present here, since a set whose VALUE did not parse has already returned.
  if (verb == "set") changed = store.setInt(args[1], *newValue);
  else store.deleteAll();
  // A refused setInt skips the save and counts as not saved.
  bool saved = changed && store.save();
  showLog(log, err);
  if (!saved) {
    // Two kinds of failure: the file still holds its old contents, or the new contents are in
    // place but not confirmed on disk. Both return 1.
    if (!changed || store.failedSaveKeptFile())
      err << "settings: nothing was changed in " << store.filePath().string() << "\n";
    else
      err << "settings: the change is in " << store.filePath().string()
          << ", but not yet safely on the disk\n";
    return 1;
  }
  return 0;
}

int openGameSettings(SettingsStore& store, const std::filesystem::path& dataFolder,
                     std::ostream& err) {
  switch (store.open(dataFolder, SettingsStore::Access::Play)) {
    case SettingsStore::Opened::Ready:
    // The game can be played without saved progress, so memory only counts as success.
    case SettingsStore::Opened::MemoryOnly: return 0;
    case SettingsStore::Opened::Busy:
      err << "throwrun: another program holds the data folder " << dataFolder.string()
          << " (Throwrun already running, say); quit it, or give another --data-dir\n";
      return 1;
    case SettingsStore::Opened::Failed:
      err << "throwrun: cannot use the data folder " << dataFolder.string() << "\n";
      return 1;
  }
  return 1;
}

}  // namespace tr
