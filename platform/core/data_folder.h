#pragma once
// The data folder: where it is, making it, and the lock a running game holds on it.

#include <chrono>
#include <filesystem>
#include <string>

namespace tr {

// $XDG_DATA_HOME/throwrun when that is an absolute path (an empty or relative value counts as
// unset), else ~/.local/share/throwrun, with ~ from $HOME or, when that is unset or relative,
// the user's home in the password database. Empty when neither can be worked out.
std::filesystem::path defaultDataFolder();

// The cache folder by the same rules: $XDG_CACHE_HOME/throwrun, else ~/.cache/throwrun.
std::filesystem::path defaultCacheFolder();

// Why the default data (or cache) folder must not be used, or empty when it may: it lies in a
// home folder that does not exist, which the game never makes (a mistyped HOME would otherwise
// grow a tree of folders).
std::string defaultDataFolderProblem();
std::string defaultCacheFolderProblem();

// Creates each missing folder of `path` with mode 0700, as the data folder must be private.
// On failure the folders it made are removed again, so nothing is left behind.
bool createPrivateFolder(const std::filesystem::path& path, std::string& error);

// An exclusive advisory lock on a folder, held while the object lives. The kernel drops it with
// the process, so a crash leaves no stale lock behind.
class FolderLock {
 public:
  enum class Result { Locked, Busy, Failed };

  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Tries for up to `patience` (a `settings set` holds it for a moment); Busy when another
  // process keeps it, Failed with `error` when the folder cannot be locked at all.
  Result acquire(const std::filesystem::path& folder, std::chrono::milliseconds patience,
                 std::string& error);
  void release();
  bool held() const { return fd_ >= 0; }

  // Before writing into `folder` by its path: true when the path still names the folder this
  // lock holds. A folder removed or renamed meanwhile is made again and locked, and one made
  // anew by someone else is locked if no one holds it, either with `note` saying so; false with
  // `error` when the path now names a folder another process holds (or it cannot be made).
  bool keep(const std::filesystem::path& folder, std::string& note, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace tr
