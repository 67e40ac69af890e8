/*
 * Works out where the data and cache folders belong, creates folders for the user alone, and holds
 * an exclusive flock on one. The path functions only compute and look; createPrivateFolder changes
 * the disk, and FolderLock::keep uses it to make a vanished folder again before moving the lock
 * there. The lock belongs to an open descriptor, so it follows the folder itself and not its name,
 * which is why keep compares the two.
 */
#include "platform/core/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace tr {
namespace {

namespace fs = std::filesystem;

// An absolute path from an environment variable, or nothing: empty and relative values are unset.
std::optional<fs::path> absoluteFromEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  fs::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<fs::path> homeFolder() {
  if (auto home = absoluteFromEnv("HOME")) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size, hence the fallback.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry is reported as success with `found` null, so both are tested. The
  // strings of `pw` lie in `buf`, so the path is copied out before returning.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return std::nullopt;
  fs::path p(found->pw_dir);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

bool isFolder(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

fs::path defaultDataFolder() {
  if (auto xdg = absoluteFromEnv("XDG_DATA_HOME")) return *xdg / "throwrun";
  if (auto home = homeFolder()) return *home / ".local" / "share" / "throwrun";
  return {};
}

fs::path defaultCacheFolder() {
  if (auto xdg = absoluteFromEnv("XDG_CACHE_HOME")) return *xdg / "throwrun";
  if (auto home = homeFolder()) return *home / ".cache" / "throwrun";
  return {};
}

namespace {
std::string missingHome(const char* xdgVariable) {
  // An absolute XDG path takes the place of home, so a missing home no longer matters.
  if (absoluteFromEnv(xdgVariable)) return {};
  auto home = homeFolder();
  if (!home || isFolder(*home)) return {};
  return "the home folder " + home->string() + " does not exist";
}
}  // namespace

std::string defaultDataFolderProblem() { return missingHome("XDG_DATA_HOME"); }
std::string defaultCacheFolderProblem() { return missingHome("XDG_CACHE_HOME"); }

bool createPrivateFolder(const fs::path& path, std::string& error) {
  std::vector<fs::path> made;
  auto undo = [&] {
    // Deepest first, since rmdir removes only empty folders. One that something else has been put
    // into meanwhile stays.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
  };
  fs::path prefix;
  // The prefix grows one part at a time: for /home/a/.cache it is /, /home, /home/a, then
  // /home/a/.cache.
  for (const fs::path& part : path) {
    prefix /= part;
    // Existing prefixes are skipped: some file systems refuse mkdir("/") with other errors.
    if (isFolder(prefix)) continue;
    // EEXIST is let through: another process may have made the folder since the check above. If a
    // plain file is in the way instead, a later mkdir or the final check reports it.
    if (::mkdir(prefix.c_str(), 0700) == 0) {
      made.push_back(prefix);
    } else if (errno != EEXIST) {
      error = "cannot create folder " + prefix.string() + ": " + std::strerror(errno);
      undo();
      return false;
    }
  }
  // An empty path also ends here, as the loop has no parts to run over.
  if (!isFolder(path)) {
    error = path.string() + " is not a folder";
    undo();
    return false;
  }
  return true;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is dropped first, or its descriptor would leak and keep that folder
    // locked. Setting the other's to -1 stops its destructor from closing the one taken over.
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::Result FolderLock::acquire(const fs::path& folder, std::chrono::milliseconds patience,
                                       std::string& error) {
  // Two separate opens of a folder conflict under flock even within one process, so locking the
  // same folder again would find itself Busy. The old lock is gone even when this call then fails.
  release();
  // The folder itself carries the lock, so taking it creates no file.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open folder " + folder.string() + ": " + std::strerror(errno);
    return Result::Failed;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // A blocking flock could not keep to the deadline, so this asks without waiting and sleeps
    // between tries.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Result::Locked;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      error = "cannot lock folder " + folder.string() + ": " + std::strerror(errno);
      ::close(fd);
      return Result::Failed;
    }
    // Tested only after a try, so a patience of 0 still makes one. With 25 ms the tries fall at
    // about 0, 10, 20 and 30 ms.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return Result::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool FolderLock::keep(const fs::path& folder, std::string& note, std::string& error) {
  struct stat now {};
  const bool exists = ::stat(folder.c_str(), &now) == 0;
  // Device and inode together identify a folder, so a new one under the same path is told apart
  // from the one locked.
  if (struct stat held{}; exists && fd_ >= 0 && ::fstat(fd_, &held) == 0 &&
                          now.st_dev == held.st_dev && now.st_ino == held.st_ino)
    return true;
  if (!exists && !createPrivateFolder(folder, error)) return false;
  // The old lock stays until the new one is taken: while another holds the new folder, every
  // write finds it so again.
  FolderLock fresh;
  // No patience here, so a write is not held up by another program's lock.
  switch (fresh.acquire(folder, std::chrono::milliseconds(0), error)) {
    case Result::Locked:
      *this = std::move(fresh);
      note = exists ? "the data folder " + folder.string() +
                          " was replaced by another during the game; saving into the new one"
                    : "the data folder " + folder.string() +
                          " was removed during the game; made it again";
      return true;
    case Result::Busy:
      error = "the data folder " + folder.string() +
              " was replaced during the game, and another program holds the new one";
      return false;
    case Result::Failed: return false;
  }
  return false;
}

// Closing the descriptor gives up the flock, and the -1 makes a repeated release do nothing.
void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tr
