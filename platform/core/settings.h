#pragma once
// Stored settings: integers by text key, read at each access, persisted in the data folder.
// Writes go to memory at once and reach the file by an atomic replace at most once per frame
// (Engine calls flush) and at pause and exit. A damaged file never crashes the game and never
// silently wipes progress: it is set aside and the last good copy is used.
//
// The file is text a person can read, and checks itself:
//
//   throwrun-settings 1    (magic word and format version)
//   Coins=101              (one key=value line per entry, sorted by key)
//   Object Type=1
//   odd%3Dkey=5            ('%', '=' and control bytes in keys as %XX, so any key round-trips)
//   crc32 61a5c988         (CRC-32 of every byte above this line)
//
// Before each replace the previous file becomes settings.dat.bak; a damaged file is renamed to
// settings.dat.damaged-<n> and never deleted.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

class Log;
class Trace;

class SettingsStore {
 public:
  SettingsStore(Trace& trace, Log& log) : trace_(trace), log_(log) {}

  // Binds the store to `folder` (created private to the user when missing) and loads it. Without
  // a folder the store lives in memory only. Returns false when the folder cannot be created or
  // read, or a damaged file cannot be set aside (the store then stays in memory).
  bool open(const std::filesystem::path& folder);
  bool persistent() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path filePath() const;
  std::filesystem::path backupPath() const;

  int getInt(std::string_view key, int defaultValue) const;
  std::optional<int> find(std::string_view key) const;
  void setInt(std::string_view key, int value);
  bool hasKey(std::string_view key) const { return find(key).has_value(); }
  void deleteKey(std::string_view key);
  void deleteAll();
  const std::map<std::string, int, std::less<>>& all() const { return values_; }

  // Writes the file if anything changed since the last write. False when the write failed; the
  // previous file is then intact, the change stays in memory and is tried again next time.
  bool flush();
  bool dirty() const { return dirty_; }
  // Called after each successful write of the file, on the writing thread (the web page copies
  // the folder to the browser's storage then).
  void setWrittenListener(std::function<void()> listener) { written_ = std::move(listener); }

 private:
  bool load();
  bool write();
  bool keepBackup(std::string& error);
  void reportWriteFailure(const std::string& error);

  Trace& trace_;
  Log& log_;
  std::filesystem::path folder_;
  std::map<std::string, int, std::less<>> values_;
  bool dirty_ = false;
  bool reportedWriteFailure_ = false;
  std::function<void()> written_;
  // settings.dat holds a good copy whose bytes are lastGood_; only then may it become the backup.
  bool mainGood_ = false;
  std::string lastGood_;
};

// The data folder: $XDG_DATA_HOME/throwrun when that is an absolute path (an empty or relative
// value counts as unset), else ~/.local/share/throwrun, with ~ from $HOME or, when that is unset
// or relative, the user's home in the password database. Empty when neither can be worked out.
std::filesystem::path defaultDataFolder();

// The file's key escape: '%', '=', control bytes and DEL become %XX; everything else stays.
std::string escapeSettingsKey(std::string_view key);
std::optional<std::string> unescapeSettingsKey(std::string_view escaped);

// A stored value as text: optional '-', decimal digits, within 32-bit signed range, nothing else.
std::optional<int> parseSettingValue(std::string_view text);

}  // namespace tr
