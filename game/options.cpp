/*
 * Turns the integers in the engine's settings into on/off answers and passes them to the audio mix
 * and vibration device. Only the automatic smoothing flag is held here; the switches are read from
 * the settings at each query, so apply can be repeated freely.
 */
#include "game/options.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/device/vibration_device.h"

namespace tr::options {

namespace {
bool automaticSmoothing = false;  // what an unset "Multisampling" means on this device
}  // namespace

// Until the first call, an unset sample count reads as off.
void setAutomaticSmoothing(bool on) { automaticSmoothing = on; }

bool isOn(Engine& engine, std::string_view key) {
  if (key == kSmoothEdges) {
    const int samples = engine.settings().getInt(key, kMultisamplingKey.defaultValue);
    // Negative means unset; 0 and 1 read as off, 2 and above as on.
    return samples < 0 ? automaticSmoothing : samples > 1;
  }
  return engine.settings().getInt(key, 1) != 0;
}

void set(Engine& engine, std::string_view key, bool on) {
  if (key == kSmoothEdges) engine.settings().setInt(key, on ? 4 : 0);
  else engine.settings().setInt(key, on ? 1 : 0);
  // Smoothing has no step in apply, so changing it only re-sends the other three switches.
  apply(engine);
}

void apply(Engine& engine) {
  AudioMix& mix = engine.service<AudioMix>();
  mix.setMuted(AudioGroup::Effects, !isOn(engine, kSound));
  mix.setMuted(AudioGroup::Music, !isOn(engine, kMusic));
  engine.service<VibrationDevice>().setEnabled(isOn(engine, kVibration));
}

void resetProgress(Engine& engine) {
  // Deleted, not overwritten, so later reads fall back to their caller's default.
  for (const StoredKey& key : kProgressKeys) engine.settings().deleteKey(key.name);
  engine.log().write("Progress reset");
}

}  // namespace tr::options
