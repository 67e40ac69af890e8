#pragma once
// The cache folder: assets the program makes itself (synthesised sounds, painted textures,
// compiled shader programs) kept between runs, so a start does not make them again. Each entry
// is one file named by a digest of its key; the key says what made the entry (its recipe's name
// and sizes, and the build of the program that ran it), so a changed program never reads an old
// entry. An entry carries its key, length and a checksum of its bytes: a damaged, cut or
// colliding entry is removed and reported missing, and the caller makes the asset again.
//
// The first write of a run removes the entries other builds of the program left.
//
// Off (every read misses, writes do nothing) until a folder is set, so tests and tools that never
// set one leave no trace. Writes go to a temp file renamed into place: a crash leaves no torn entry.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tr {

class AssetCache {
 public:
  struct Counts {
    int hits = 0, misses = 0, damaged = 0, written = 0;
  };

  // Empty: off. The folder is made (private to the user) on the first write.
  void setFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    cleared_ = false;
  }
  const std::filesystem::path& folder() const { return folder_; }
  bool enabled() const { return !folder_.empty(); }

  std::optional<std::vector<uint8_t>> read(std::string_view key);
  bool write(std::string_view key, std::span<const uint8_t> bytes);
  std::filesystem::path entryPath(std::string_view key) const;
  const Counts& counts() const { return counts_; }

  // The running program's build (its ELF build id, else the executable's size and time), for
  // keys; empty when neither can be read, and then the caller should not cache.
  static const std::string& buildIdentity();
  // A 64-bit digest of bytes (not cryptographic: it finds damage, not tampering).
  static uint64_t digest(std::span<const uint8_t> bytes);
  static uint64_t digest(std::string_view text);

 private:
  void clearOtherBuilds();
  std::filesystem::path folder_;
  Counts counts_;
  bool cleared_ = false;  // entries of other builds removed, at the first write
};

// Byte writing and reading for cache entries' payloads, in the host's order (little-endian on
// every target the game has): entries never leave the machine that wrote them.
class ByteWriter {
 public:
  void u32(uint32_t v) { raw(&v, sizeof v); }
  void f32(float v) { raw(&v, sizeof v); }
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  std::vector<uint8_t> bytes;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool u32(uint32_t& v) { return raw(&v, sizeof v); }
  bool f32(float& v) { return raw(&v, sizeof v); }
  bool raw(void* p, size_t n) {
    if (n > bytes_.size() - at_) return false;
    std::copy_n(bytes_.data() + at_, n, static_cast<uint8_t*>(p));
    at_ += n;
    return true;
  }
  bool done() const { return at_ == bytes_.size(); }
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace tr
