#pragma once
// Stored settings: integers by text key, read at each access, persisted in the data folder.
// Writes go to memory at once and reach the file by an atomic replace at most once per frame
// (Engine calls flush) and at pause and exit. A damaged file never crashes the game and never
// silently wipes progress: it is set aside and the last good copy is used.

#include <filesystem>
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

  // Binds the store to `folder` and loads it. Without a folder the store lives in memory only.
  // Returns false when the folder cannot be created or read (the store then stays in memory).
  bool open(const std::filesystem::path& folder);
  bool persistent() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path filePath() const;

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

 private:
  bool load();
  bool write();

  Trace& trace_;
  Log& log_;
  std::filesystem::path folder_;
  std::map<std::string, int, std::less<>> values_;
  bool dirty_ = false;
  bool reportedWriteFailure_ = false;
};

// The data folder: $XDG_DATA_HOME/throwrun when that is an absolute path, else
// ~/.local/share/throwrun. Empty when neither can be worked out.
std::filesystem::path defaultDataFolder();

}  // namespace tr
