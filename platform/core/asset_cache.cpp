#include "platform/core/asset_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/data_folder.h"

// ELF programs name their build in a note; elsewhere (the browser build) there is none to read.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <link.h>
#define THROWRUN_ELF_BUILD_ID 1
#endif

namespace tr {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[16] = "throwrun-cache1";  // with its terminating zero: 16 bytes

// Copied to and from disk as it lies in memory, 48 bytes without padding, so a change to the
// fields changes the file format.
struct Header {
  char magic[16];
  uint64_t keyLength;
  uint64_t payloadLength;
  uint64_t payloadDigest;
  uint64_t keyDigest;
};

// The ELF build id of the main program, from its note segments.
std::string elfBuildId() {
  std::string id;
#ifdef THROWRUN_ELF_BUILD_ID
  // The callback goes to a C function and can't capture, so the string travels through `out`. A
  // nonzero return ends the walk, so nothing after the main program is looked at.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        if (info->dlpi_name && *info->dlpi_name) return 0;  // a shared library, not the program
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
          const uint8_t* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const uint8_t* name = p + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to 4 bytes, so their lengths are rounded up when
            // stepping over them: 5 becomes 8.
            const uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
            if (desc + note->n_descsz > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0) {
              auto& s = *static_cast<std::string*>(out);
              char hex[3];
              for (uint32_t k = 0; k < note->n_descsz; ++k) {
                std::snprintf(hex, sizeof hex, "%02x", desc[k]);
                s += hex;
              }
              return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;
      },
      &id);
#endif
  return id;
}

std::string executableStamp() {
  struct stat st {};
  if (::stat("/proc/self/exe", &st) != 0) return "";
  return "exe " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// The largest entry the program makes is a few megabytes (a painted texture); anything far
// larger under an entry's name is not one of ours.
constexpr off_t kMaxEntryBytes = 256 << 20;

enum class Entry { Read, Missing, NotAnEntry };

// Non-blocking, so a FIFO or device under an entry's name is refused at once instead of waited
// on, and only a regular file of a sane size is read.
Entry readAll(const fs::path& path, std::vector<uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Entry::Missing : Entry::NotAnEntry;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxEntryBytes;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n <= 0) ok = false;
      else got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok ? Entry::Read : Entry::NotAnEntry;
}

}  // namespace

// The length goes into the starting value, so runs of zeros of different lengths start apart.
// Words are taken in the machine's own byte order, and the last steps fold the high bits into the
// low ones.
uint64_t AssetCache::digest(std::span<const uint8_t> bytes) {
  // Eight bytes a step, each mixed in with a multiply and a rotation; the tail byte by byte.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ bytes.size();
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ (w * 0xff51afd7ed558ccdull)) * 0xc4ceb9fe1a85ec53ull;
    h = (h << 29) | (h >> 35);
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

uint64_t AssetCache::digest(std::string_view text) {
  return digest(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

const std::string& AssetCache::buildIdentity() {
  static const std::string id = [] {
    std::string build = elfBuildId();
    return build.empty() ? executableStamp() : "build " + build;
  }();
  return id;
}

// Entries are named <build>-<key>.bin, both digests, so the entries of other builds can be told
// apart and cleared without reading them.
std::string buildPrefix() {
  char prefix[16];
  std::snprintf(
      prefix, sizeof prefix, "%08llx-",
      static_cast<unsigned long long>(AssetCache::digest(AssetCache::buildIdentity()) >> 32));
  return prefix;
}

fs::path AssetCache::entryPath(std::string_view key) const {
  char name[32];
  // Sixteen hex digits and `.bin` make 20 characters, the number clearOtherBuilds adds to the
  // prefix length; the two have to change together.
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(digest(key)));
  return folder_ / (buildPrefix() + name);
}

void AssetCache::clearOtherBuilds() {
  // A new build makes its assets anew, so what older builds kept would only pile up.
  std::error_code ec;
  const std::string mine = buildPrefix();
  // Gathered first and removed after, so the folder isn't changed under the iterator.
  std::vector<fs::path> stale;
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool entry = name.size() == mine.size() + 20 && name.ends_with(".bin");
    if (entry && !name.starts_with(mine)) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) fs::remove(p, ec);
}

std::optional<std::vector<uint8_t>> AssetCache::read(std::string_view key) {
  if (!enabled()) return std::nullopt;
  const fs::path path = entryPath(key);
  std::vector<uint8_t> file;
  const Entry entry = readAll(path, file);
  if (entry == Entry::Missing) {
    ++counts_.misses;
    return std::nullopt;
  }
  Header h{};
  bool good = entry == Entry::Read && file.size() >= sizeof h;
  if (good) {
    std::memcpy(&h, file.data(), sizeof h);
    good = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.keyLength == key.size() &&
           h.keyDigest == digest(key) && file.size() - sizeof h >= h.keyLength &&
           file.size() - sizeof h - h.keyLength == h.payloadLength &&
           std::memcmp(file.data() + sizeof h, key.data(), key.size()) == 0;
  }
  std::span<const uint8_t> payload;
  if (good) {
    payload = std::span(file).subspan(sizeof h + h.keyLength);
    good = digest(payload) == h.payloadDigest;
  }
  if (!good) {
    // Never trusted again: the caller makes the asset anew and writes a good entry.
    std::error_code ec;
    fs::remove(path, ec);
    ++counts_.damaged;
    ++counts_.misses;
    return std::nullopt;
  }
  ++counts_.hits;
  return std::vector<uint8_t>(payload.begin(), payload.end());
}

bool AssetCache::write(std::string_view key, std::span<const uint8_t> bytes) {
  if (!enabled()) return false;
  std::string error;
  if (!createPrivateFolder(folder_, error)) return false;
  if (!cleared_) {
    cleared_ = true;
    clearOtherBuilds();
  }
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.keyLength = key.size();
  h.payloadLength = bytes.size();
  h.payloadDigest = digest(bytes);
  h.keyDigest = digest(key);
  const fs::path path = entryPath(key);
  const fs::path temp = path.string() + ".tmp" + std::to_string(::getpid());
  // Made afresh and exclusively: whatever a killed run left under the name (even a FIFO, which
  // would block the open) goes first.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    while (n > 0) {
      const ssize_t w = ::write(fd, b, n);
      if (w <= 0) return false;
      b += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  };
  bool ok = put(&h, sizeof h) && put(key.data(), key.size()) && put(bytes.data(), bytes.size());
  ok = ::close(fd) == 0 && ok;
  // A cache needs no fsync: an entry cut short by a crash fails its checks and is made again.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  ++counts_.written;
  return true;
}

}  // namespace tr
