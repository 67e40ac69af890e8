#pragma once
// Files that survive a kill at any moment: a new version is written to a temporary file of its
// own (a unique name, created exclusively, so no other writer can replace it), forced to the
// disk, renamed over the old one, and the folder is forced too. Then the same bytes replace the
// copy beside it, <name>.bak, the same way, so damage to either file loses no save. A damaged
// file is renamed aside as <name>.damaged-<n>.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

// A small file read whole, without blocking: a FIFO, device or folder at the path is refused
// before anything waits on it.
struct ReadFile {
  enum Status { Good, Missing, TooLarge, Unreadable } status = Missing;
  std::string bytes;
  std::string problem;  // why it is too large or unreadable
};
ReadFile readSmallFile(const std::filesystem::path& path, size_t maxBytes);

// Forces a folder's entries (a rename in it) to the disk.
bool syncFolder(const std::filesystem::path& folder, std::string& error);

// Renames `path` to <path>.damaged-<n>, n above every copy already there, never replacing a
// file; then removes the oldest copies so that at most `keep` remain, the new one among them.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& path, int keep,
                                              std::string& error);

// Removes temporary files that a killed writer left beside `path`. Only for a folder this
// process holds the lock of: another writer's temporary file would go with them.
void removeStaleTemporaries(const std::filesystem::path& path);

class FolderLock;

class DurableFile {
 public:
  void bind(std::filesystem::path path);
  // Each replace first checks that the folder is still the one `lock` holds (FolderLock::keep),
  // so a folder removed or replaced during a game is never written into blindly.
  void guardWith(FolderLock* lock) { lock_ = lock; }
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& backupPath() const { return backup_; }

  // What a replace did to the file.
  enum class Outcome {
    Kept,        // the file is as it was
    Replaced,    // the file has the bytes (when replace failed, perhaps not yet on the disk)
    FolderLost,  // the folder is no longer this process's: nothing was written
  };
  // Replaces the file, then its backup, with `bytes` durably. False with `error` when either
  // failed, with `outcome` saying what became of the file; `note` tells of a folder made again.
  bool replace(std::string_view bytes, std::string& error, Outcome& outcome, std::string& note);

 private:
  bool replaceOne(const std::filesystem::path& path, std::string_view bytes, std::string& error);

  std::filesystem::path path_, backup_, folder_;
  std::string temp_;  // temporary names, kept for their capacity
  FolderLock* lock_ = nullptr;
  unsigned long serial_ = 0;
};

}  // namespace tr
