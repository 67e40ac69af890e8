#include "platform/core/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace tr {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int, std::less<>>;

constexpr std::string_view kHeader = "throwrun-settings 1";
constexpr std::string_view kMagic = "throwrun-settings ";
constexpr std::string_view kChecksumTag = "crc32 ";
// A real store holds a handful of keys; anything this large is not ours and is not read whole.
constexpr off_t kMaxFileBytes = 4 << 20;

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

uint32_t crc32(std::string_view bytes) {
  static constexpr std::array<uint32_t, 256> kTable = makeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

std::string errnoText(int err) { return std::strerror(err); }

std::string serialize(const Values& values) {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, value] : values) {
    text += escapeSettingsKey(key);
    text += '=';
    text += std::to_string(value);
    text += '\n';
  }
  const uint32_t sum = crc32(text);
  text += kChecksumTag;
  text += hex8(sum);
  text += '\n';
  return text;
}

// Why a file is not a good store, or nothing when it is; `values` is filled only when good.
std::optional<std::string> parse(std::string_view text, Values& values) {
  if (text.empty()) return "empty";
  if (text.back() != '\n') return "cut short (no line end at the end)";
  size_t headerEnd = text.find('\n');
  std::string_view header = text.substr(0, headerEnd);
  if (header != kHeader) {
    if (header.starts_with(kMagic))
      return "format version \"" + std::string(header.substr(kMagic.size())) + "\" is not known";
    return "not a settings file (no header)";
  }
  // The checksum line is the last line; everything before it is what it covers.
  size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
  if (lastStart <= headerEnd) return "cut short (no checksum line)";
  std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
  if (!last.starts_with(kChecksumTag)) return "cut short (no checksum line)";
  std::string_view body = text.substr(0, lastStart);
  if (last.substr(kChecksumTag.size()) != hex8(crc32(body))) return "checksum does not match";

  Values parsed;
  size_t pos = headerEnd + 1;
  for (int lineNo = 2; pos < lastStart; ++lineNo) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return "line " + std::to_string(lineNo) + " has no '='";
    auto key = unescapeSettingsKey(line.substr(0, eq));
    if (!key) return "line " + std::to_string(lineNo) + " has a badly escaped key";
    auto value = parseSettingValue(line.substr(eq + 1));
    if (!value)
      return "line " + std::to_string(lineNo) + " has a value that is not a 32-bit integer";
    if (!parsed.emplace(std::move(*key), *value).second)
      return "line " + std::to_string(lineNo) + " repeats a key";
  }
  values = std::move(parsed);
  return std::nullopt;
}

struct StoreFile {
  enum Status { Good, Missing, Damaged, Unreadable } status = Missing;
  Values values;
  std::string bytes;
  std::string problem;  // why it is damaged or unreadable
};

StoreFile readStoreFile(const fs::path& path) {
  StoreFile f;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return f;
    f.status = StoreFile::Unreadable;
    f.problem = errnoText(errno);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    f.status = StoreFile::Unreadable;
    f.problem = "not a regular file";
    ::close(fd);
    return f;
  }
  if (st.st_size > kMaxFileBytes) {
    ::close(fd);
    f.status = StoreFile::Damaged;
    f.problem = "too large (" + std::to_string(st.st_size) + " bytes)";
    return f;
  }
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f.status = StoreFile::Unreadable;
      f.problem = errnoText(errno);
      ::close(fd);
      return f;
    }
    if (n == 0) break;
    f.bytes.append(buf, static_cast<size_t>(n));
    if (f.bytes.size() > static_cast<size_t>(kMaxFileBytes)) break;  // grew while we read
  }
  ::close(fd);
  if (auto problem = parse(f.bytes, f.values)) {
    f.status = StoreFile::Damaged;
    f.problem = *problem;
    f.values.clear();
  } else {
    f.status = StoreFile::Good;
  }
  return f;
}

// Creates each missing folder of `path` with mode 0700, as the data folder must be private.
bool createPrivateFolder(const fs::path& path, std::string& error) {
  fs::path prefix;
  for (const fs::path& part : path) {
    prefix /= part;
    // A prefix that already is a folder is skipped: some file systems (node's, under
    // WebAssembly) answer mkdir("/") with ENOENT rather than EEXIST.
    struct stat existing {};
    if (::stat(prefix.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create folder " + prefix.string() + ": " + errnoText(errno);
      return false;
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path.string() + " is not a folder";
    return false;
  }
  return true;
}

// Writes `bytes` to a fresh file at `path` and forces them to the disk before returning.
bool writeSynced(const fs::path& path, std::string_view bytes, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + errnoText(errno);
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot write " + path.string() + ": " + errnoText(errno);
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    error = "cannot sync " + path.string() + ": " + errnoText(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + path.string() + ": " + errnoText(errno);
    ::unlink(path.c_str());
    return false;
  }
  return true;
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

// Renames a damaged file to the first free <name>.damaged-<n>; never replaces an existing file.
std::optional<fs::path> setAside(const fs::path& path, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path target = path;
    target += ".damaged-" + std::to_string(n);
    // link fails when the target exists, so nothing is ever overwritten.
    if (::link(path.c_str(), target.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        error = "cannot rename " + path.string() + ": " + errnoText(errno);
        ::unlink(target.c_str());
        return std::nullopt;
      }
      return target;
    }
    if (errno == EEXIST) continue;
    // File systems without hard links: look before renaming.
    if (errno == EPERM || errno == ENOTSUP || errno == EXDEV || errno == EMLINK) {
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0) continue;
      if (::rename(path.c_str(), target.c_str()) == 0) return target;
    }
    error = "cannot rename " + path.string() + ": " + errnoText(errno);
    return std::nullopt;
  }
  error = "no free name to set " + path.string() + " aside";
  return std::nullopt;
}

fs::path sibling(const fs::path& path, std::string_view suffix) {
  fs::path p = path;
  p += std::string(suffix);
  return p;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string escapeSettingsKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(key.size());
  for (unsigned char c : key) {
    if (c == '%' || c == '=' || c < 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> unescapeSettingsKey(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 2 >= escaped.size()) return std::nullopt;
    int hi = hexDigit(escaped[i + 1]), lo = hexDigit(escaped[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<int> parseSettingValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool SettingsStore::open(const std::filesystem::path& folder) {
  folder_.clear();
  values_.clear();
  dirty_ = false;
  mainGood_ = false;
  lastGood_.clear();
  reportedWriteFailure_ = false;
  if (folder.empty()) return true;
  std::string error;
  if (!createPrivateFolder(folder, error)) {
    log_.write("settings: " + error + "; progress is kept in memory only");
    return false;
  }
  folder_ = folder;
  return load();
}

std::filesystem::path SettingsStore::filePath() const { return folder_ / "settings.dat"; }
std::filesystem::path SettingsStore::backupPath() const { return folder_ / "settings.dat.bak"; }

bool SettingsStore::load() {
  const fs::path mainPath = filePath(), bakPath = backupPath();
  StoreFile main = readStoreFile(mainPath);
  if (main.status == StoreFile::Good) {
    values_ = std::move(main.values);
    lastGood_ = std::move(main.bytes);
    mainGood_ = true;
    return true;
  }
  // From here on the log gets one line that tells the whole story.
  auto memoryOnly = [&](const std::string& what) {
    log_.write("settings: " + what + "; progress is kept in memory only");
    folder_.clear();
    return false;
  };
  if (main.status == StoreFile::Unreadable)
    return memoryOnly("cannot read " + mainPath.string() + ": " + main.problem);

  std::string story;
  if (main.status == StoreFile::Damaged) {
    std::string error;
    auto aside = setAside(mainPath, error);
    story = mainPath.string() + " is damaged (" + main.problem + ")";
    // Writing now would replace the damaged file, so the store must not touch the folder.
    if (!aside) return memoryOnly(story + " and " + error);
    story += "; set aside as " + aside->string();
  }

  StoreFile bak = readStoreFile(bakPath);
  switch (bak.status) {
    case StoreFile::Good:
      values_ = std::move(bak.values);
      if (story.empty()) story = mainPath.string() + " is missing";
      log_.write("settings: " + story + "; using the last good copy " + bakPath.string() + " (" +
                 std::to_string(values_.size()) + " values)");
      dirty_ = true;  // puts the recovered values back in the main file at the next flush
      return true;
    case StoreFile::Missing:
      if (!story.empty()) log_.write("settings: " + story + "; no earlier copy, starting empty");
      return true;
    case StoreFile::Damaged: {
      std::string error;
      auto aside = setAside(bakPath, error);
      if (!story.empty()) story += "; ";
      story += bakPath.string() + " is damaged too (" + bak.problem + ")";
      if (!aside) return memoryOnly(story + " and " + error);
      log_.write("settings: " + story + "; set aside as " + aside->string() + "; starting empty");
      return true;
    }
    case StoreFile::Unreadable:
      if (!story.empty()) story += "; ";
      return memoryOnly(story + "cannot read " + bakPath.string() + ": " + bak.problem);
  }
  return true;
}

// The previous good file becomes the backup; a hard link costs no copy, and the replace that
// follows gives settings.dat a new file, leaving the backup's contents alone.
bool SettingsStore::keepBackup(std::string& error) {
  const fs::path bakTmp = sibling(backupPath(), ".tmp");
  ::unlink(bakTmp.c_str());
  if (::link(filePath().c_str(), bakTmp.c_str()) != 0 && !writeSynced(bakTmp, lastGood_, error))
    return false;
  if (::rename(bakTmp.c_str(), backupPath().c_str()) != 0) {
    error = "cannot replace " + backupPath().string() + ": " + errnoText(errno);
    ::unlink(bakTmp.c_str());
    return false;
  }
  return true;
}

bool SettingsStore::write() {
  const fs::path tmp = sibling(filePath(), ".tmp");
  std::string text = serialize(values_);
  std::string error;
  if (!writeSynced(tmp, text, error)) {
    reportWriteFailure(error);
    return false;
  }
  if (mainGood_ && !keepBackup(error)) {
    ::unlink(tmp.c_str());
    reportWriteFailure(error);
    return false;
  }
  if (::rename(tmp.c_str(), filePath().c_str()) != 0) {
    reportWriteFailure("cannot replace " + filePath().string() + ": " + errnoText(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  mainGood_ = true;
  lastGood_ = std::move(text);
  if (!syncFolder(folder_, error)) {
    reportWriteFailure(error);
    return false;
  }
  if (reportedWriteFailure_) {
    log_.write("settings: saved " + filePath().string() + " again");
    reportedWriteFailure_ = false;
  }
  if (written_) written_();
  return true;
}

void SettingsStore::reportWriteFailure(const std::string& error) {
  if (reportedWriteFailure_) return;  // once, not every frame while the disk stays full
  reportedWriteFailure_ = true;
  log_.write("settings: could not save (" + error +
             "); the previous file is kept and saving will be tried again");
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  return find(key).value_or(defaultValue);
}

std::optional<int> SettingsStore::find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
  if (trace_.on()) trace_.event("setting").str("key", key).integer("value", value).end();
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
}

void SettingsStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void SettingsStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool SettingsStore::flush() {
  if (!dirty_) return true;
  if (!persistent() || write()) {
    dirty_ = false;
    return true;
  }
  return false;
}

namespace {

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
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return std::nullopt;
  fs::path p(found->pw_dir);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

std::filesystem::path defaultDataFolder() {
  if (auto xdg = absoluteFromEnv("XDG_DATA_HOME")) return *xdg / "throwrun";
  if (auto home = homeFolder()) return *home / ".local" / "share" / "throwrun";
  return {};
}

}  // namespace tr
