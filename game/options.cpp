#include "game/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/device/vibration_device.h"

namespace tr::options {

namespace {
// Kept by a reset: the player's choices, not progress.
bool isPreference(std::string_view key) {
  if (std::find(std::begin(kAll), std::end(kAll), key) != std::end(kAll)) return true;
  return key.starts_with("Window ");
}
}  // namespace

bool isOn(Engine& engine, std::string_view key) { return engine.settings().getInt(key, 1) != 0; }

void set(Engine& engine, std::string_view key, bool on) {
  engine.settings().setInt(key, on ? 1 : 0);
  apply(engine);
}

void apply(Engine& engine) {
  AudioMix& mix = engine.service<AudioMix>();
  mix.setMuted(AudioGroup::Effects, !isOn(engine, kSound));
  mix.setMuted(AudioGroup::Music, !isOn(engine, kMusic));
  engine.service<VibrationDevice>().setEnabled(isOn(engine, kVibration));
}

void resetProgress(Engine& engine) {
  SettingsStore& store = engine.settings();
  std::vector<std::string> progress;
  for (const auto& [key, value] : store.all())
    if (!isPreference(key)) progress.push_back(key);
  for (const std::string& key : progress) store.deleteKey(key);
  engine.log().write("Progress reset");
}

}  // namespace tr::options
