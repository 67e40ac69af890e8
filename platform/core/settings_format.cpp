/*
 * Turns the settings map into text and back: a header line, one key=value line per entry, and a
 * last line with a CRC-32 of everything before it. Keys are escaped so that none can break a line
 * or blur the separator. Parsing checks header and checksum before it reads an entry. The size
 * functions tell in advance how many bytes serializing gives, so they have to change together with
 * it.
 */
#include "platform/core/settings_format.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "platform/core/number_text.h"

namespace tr {
namespace {

constexpr std::string_view kHeader = "throwrun-settings 1";
constexpr std::string_view kMagic = "throwrun-settings ";
constexpr std::string_view kChecksumTag = "crc32 ";

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Bit-reflected CRC-32: the lowest bit leaves first, hence the right shifts here and in crc32.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// Always eight digits, leading zeros included: 0x1F gives 0000001f. settingsFileBaseBytes counts
// on that.
void appendHex8(std::string& out, uint32_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// '%' starts an escape, '=' ends the key, and a control byte could be a line end. Bytes from 0x80
// up pass unchanged.
bool needsEscape(unsigned char c) { return c == '%' || c == '=' || c < 0x20 || c == 0x7F; }

void appendEscapedKey(std::string& out, std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : key) {
    if (needsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

size_t digitsOf(int value) {
  char buf[16];
  return static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, value).ptr - buf);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint32_t crc32(std::string_view bytes) {
  static constexpr std::array<uint32_t, 256> kTable = makeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void serializeSettings(const SettingsValues& values, std::string& out) {
  out.clear();
  out += kHeader;
  out += '\n';
  char digits[16];
  for (const auto& [key, value] : values) {
    appendEscapedKey(out, key);
    out += '=';
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    out += '\n';
  }
  // Taken before the checksum line is begun, so it covers the header and the entries, as parsing
  // expects.
  const uint32_t sum = crc32(out);
  out += kChecksumTag;
  appendHex8(out, sum);
  out += '\n';
}

size_t settingsFileBaseBytes() { return kHeader.size() + 1 + kChecksumTag.size() + 8 + 1; }

// For key a=b and value -5 the line is a%3Db=-5: 3 + 2 for the escape, then 1, 2 and 1 for the
// line end make 9 bytes.
size_t settingsEntryBytes(std::string_view key, int value) {
  size_t n = key.size();
  for (unsigned char c : key) n += needsEscape(c) ? 2 : 0;
  return n + 1 + digitsOf(value) + 1;
}

// Returns the problem as text, or nothing on success. Entries collect in parsed first, so values
// is untouched when a line fails.
std::optional<std::string> parseSettings(std::string_view text, SettingsValues& values) {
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
  // With a header alone rfind finds nothing and lastStart wraps to 0, which this test catches.
  if (lastStart <= headerEnd) return "cut short (no checksum line)";
  std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
  if (!last.starts_with(kChecksumTag)) return "cut short (no checksum line)";
  std::string_view body = text.substr(0, lastStart);
  std::string expected;
  appendHex8(expected, crc32(body));
  if (last.substr(kChecksumTag.size()) != expected) return "checksum does not match";

  SettingsValues parsed;
  size_t pos = headerEnd + 1;
  for (int lineNo = 2; pos < lastStart; ++lineNo) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The first '=' is the separator, since serializing writes one inside a key as %3D.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return "line " + std::to_string(lineNo) + " has no '='";
    auto key = unescapeSettingsKey(line.substr(0, eq));
    if (!key) return "line " + std::to_string(lineNo) + " has a badly escaped key";
    auto value = parseSettingValue(line.substr(eq + 1));
    if (!value)
      return "line " + std::to_string(lineNo) + " has a value that is not a 32-bit integer";
    // Compared after unescaping, so a and %61 are the same key.
    if (!parsed.emplace(std::move(*key), *value).second)
      return "line " + std::to_string(lineNo) + " repeats a key";
  }
  values = std::move(parsed);
  return std::nullopt;
}

std::string escapeSettingsKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  appendEscapedKey(out, key);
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
    // Both digits must be there: in %4 the index 0 + 2 reaches the size 2 and the key is refused,
    // while %41 passes.
    if (i + 2 >= escaped.size()) return std::nullopt;
    int hi = hexDigit(escaped[i + 1]), lo = hexDigit(escaped[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<int> parseSettingValue(std::string_view text) { return parseWholeNumber<int>(text); }

}  // namespace tr
