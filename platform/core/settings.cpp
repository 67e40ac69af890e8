#include "platform/core/settings.h"

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace tr {

// Persistence (file format, atomic replace, recovery) is still to come; until then the store
// keeps its values in memory.

bool SettingsStore::open(const std::filesystem::path& folder) {
  folder_ = folder;
  return load();
}

std::filesystem::path SettingsStore::filePath() const { return folder_ / "settings.dat"; }

bool SettingsStore::load() { return true; }

bool SettingsStore::write() { return true; }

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

std::filesystem::path defaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "throwrun";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "throwrun";
  return {};
}

}  // namespace tr
