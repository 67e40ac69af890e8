#pragma once
// The settings file: text a person can read, that checks itself.
//
//   throwrun-settings 1    (magic word and format version)
//   Coins=101              (one key=value line per entry, sorted by key)
//   Object Type=1
//   odd%3Dkey=5            ('%', '=' and control bytes in keys as %XX, so any key round-trips)
//   crc32 61a5c988         (CRC-32 of every byte above this line)

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

using SettingsValues = std::map<std::string, int, std::less<>>;

// Files larger than this are not ours and are not read whole; saving refuses to make one.
constexpr size_t kMaxSettingsFileBytes = 4 << 20;

// The CRC-32 (IEEE) of `bytes`: the file's checksum, and that of other files the game keeps.
uint32_t crc32(std::string_view bytes);

// The whole file for `values`, written into `out` (its capacity is reused between saves).
void serializeSettings(const SettingsValues& values, std::string& out);
// Bytes the file takes without any entry, and what one entry adds to it.
size_t settingsFileBaseBytes();
size_t settingsEntryBytes(std::string_view key, int value);

// Why `text` is not a good settings file, or nothing when it is; `values` is filled only then.
std::optional<std::string> parseSettings(std::string_view text, SettingsValues& values);

// The file's key escape: '%', '=', control bytes and DEL become %XX; everything else stays.
std::string escapeSettingsKey(std::string_view key);
std::optional<std::string> unescapeSettingsKey(std::string_view escaped);

// A stored value as text: optional '-', decimal digits, within 32-bit signed range, nothing else.
std::optional<int> parseSettingValue(std::string_view text);

}  // namespace tr
