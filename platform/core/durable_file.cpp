#include "platform/core/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/core/data_folder.h"

namespace tr {
namespace {

namespace fs = std::filesystem;

std::string errnoText(int err) { return std::strerror(err); }

constexpr std::string_view kTempTag = ".tmp-";
constexpr std::string_view kDamagedTag = ".damaged-";

// <path>.tmp-<pid>-<serial>: unique among live processes, and created exclusively anyway.
// Written into `out`, whose capacity is kept, so a save allocates nothing once warmed up.
void tempName(std::string& out, const fs::path& path, unsigned long serial) {
  char digits[24];
  out.assign(path.native());
  out += kTempTag;
  out.append(digits,
             std::to_chars(digits, digits + sizeof digits, static_cast<long>(::getpid())).ptr);
  out += '-';
  out.append(digits, std::to_chars(digits, digits + sizeof digits, serial).ptr);
}

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes `bytes` to a new file of its own beside `path` and forces them to the disk; its name
// comes back in `tmp`.
bool writeSyncedTemp(const fs::path& path, unsigned long& serial, std::string_view bytes,
                     std::string& tmp, std::string& error) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName(tmp, path, serial++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot create " + tmp + ": " + errnoText(errno);
    return false;
  }
  const char* failed = nullptr;
  if (!writeAll(fd, bytes)) failed = "write";
  else if (::fsync(fd) != 0) failed = "sync";
  int err = errno;
  if (::close(fd) != 0 && !failed) {
    failed = "close";
    err = errno;
  }
  if (failed) {
    error = std::string("cannot ") + failed + " " + tmp + ": " + errnoText(err);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// The numbers n of the <name>.damaged-<n> files beside `path`.
std::vector<unsigned long> damagedCopies(const fs::path& path) {
  std::vector<unsigned long> numbers;
  const std::string prefix = path.filename().string() + std::string(kDamagedTag);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 9)
      continue;
    std::string_view digits = std::string_view(name).substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    numbers.push_back(std::stoul(std::string(digits)));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

fs::path damagedName(const fs::path& path, unsigned long n) {
  fs::path p = path;
  p += std::string(kDamagedTag) + std::to_string(n);
  return p;
}

}  // namespace

ReadFile readSmallFile(const fs::path& path, size_t maxBytes) {
  ReadFile f;
  // Non-blocking, so a FIFO at the path opens at once and is then refused as not a file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return f;
    f.status = ReadFile::Unreadable;
    f.problem = errnoText(errno);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    f.status = ReadFile::Unreadable;
    f.problem = "not a regular file";
    ::close(fd);
    return f;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    f.status = ReadFile::TooLarge;
    f.problem = "too large (" + std::to_string(st.st_size) + " bytes)";
    return f;
  }
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f.status = ReadFile::Unreadable;
      f.problem = errnoText(errno);
      ::close(fd);
      return f;
    }
    if (n == 0) break;
    f.bytes.append(buf, static_cast<size_t>(n));
    if (f.bytes.size() > maxBytes) {  // grew while we read
      ::close(fd);
      f.status = ReadFile::TooLarge;
      f.problem = "too large (more than " + std::to_string(maxBytes) + " bytes)";
      f.bytes.clear();
      return f;
    }
  }
  ::close(fd);
  f.status = ReadFile::Good;
  return f;
}

bool syncFolder(const fs::path& folder, std::string& error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open folder " + folder.string() + ": " + errnoText(errno);
    return false;
  }
  // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  if (!ok) error = "cannot sync folder " + folder.string() + ": " + errnoText(errno);
  ::close(fd);
  return ok;
}

std::optional<fs::path> setAside(const fs::path& path, int keep, std::string& error) {
  std::vector<unsigned long> existing = damagedCopies(path);
  unsigned long n = existing.empty() ? 1 : existing.back() + 1;
  std::optional<fs::path> aside;
  for (int attempt = 0; attempt < 1000 && !aside; ++attempt, ++n) {
    fs::path target = damagedName(path, n);
    // link fails when the target exists, so nothing is ever overwritten.
    if (::link(path.c_str(), target.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        error = "cannot rename " + path.string() + ": " + errnoText(errno);
        ::unlink(target.c_str());
        return std::nullopt;
      }
      aside = target;
      break;
    }
    if (errno == EEXIST) continue;
    // File systems without hard links: look before renaming.
    if (errno == EPERM || errno == ENOTSUP || errno == EXDEV || errno == EMLINK) {
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0) continue;
      if (::rename(path.c_str(), target.c_str()) == 0) {
        aside = target;
        break;
      }
    }
    error = "cannot rename " + path.string() + ": " + errnoText(errno);
    return std::nullopt;
  }
  if (!aside) {
    error = "no free name to set " + path.string() + " aside";
    return std::nullopt;
  }
  // The oldest copies go; the one just set aside is the newest and always stays.
  existing.push_back(n);
  for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 1)) < existing.size(); ++i)
    ::unlink(damagedName(path, existing[i]).c_str());
  return aside;
}

void removeStaleTemporaries(const fs::path& path) {
  const std::string prefixes[] = {path.filename().string() + std::string(kTempTag),
                                  path.filename().string() + ".bak" + std::string(kTempTag)};
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    for (const std::string& prefix : prefixes)
      if (name.starts_with(prefix) && entry.is_regular_file(ec)) stale.push_back(entry.path());
  }
  for (const fs::path& p : stale) ::unlink(p.c_str());
}

void DurableFile::bind(fs::path path) {
  path_ = std::move(path);
  backup_ = path_;
  backup_ += ".bak";
  folder_ = path_.parent_path();
  // Room for the temporary names (tag, pid, serial), so that replacing the files takes no heap,
  // the first replaces of a fresh folder included.
  temp_.reserve(backup_.native().size() + 64);
}

bool DurableFile::replaceOne(const fs::path& path, std::string_view bytes, std::string& error) {
  if (!writeSyncedTemp(path, serial_, bytes, temp_, error)) return false;
  if (::rename(temp_.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path.string() + ": " + errnoText(errno);
    ::unlink(temp_.c_str());
    return false;
  }
  return true;
}

bool DurableFile::replace(std::string_view bytes, std::string& error, Outcome& outcome,
                          std::string& note) {
  outcome = Outcome::Kept;
  if (lock_ && !lock_->keep(folder_, note, error)) {
    outcome = Outcome::FolderLost;
    return false;
  }
  // The file first, then its backup, each on the disk before the other is touched: a kill
  // between them leaves the file new and the backup one save behind, never both torn, and
  // afterwards either one alone holds every save.
  if (!replaceOne(path_, bytes, error)) return false;
  outcome = Outcome::Replaced;
  if (!syncFolder(folder_, error)) return false;
  if (!replaceOne(backup_, bytes, error)) {
    error = "the backup: " + error;
    return false;
  }
  return syncFolder(folder_, error);
}

}  // namespace tr
