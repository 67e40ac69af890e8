#pragma once
// The player's switches, stored with the progress so they hold across levels and starts: sound
// effects, music and vibration, each 1 (on, the default) or 0 (off) under its key. Setting one
// stores it and applies it at once; apply() brings the engine's mix and vibration device in line
// with what is stored (at start-up, and after the store changed under the game).

#include <string_view>

#include "game/stored_progress.h"

namespace tr {

class Engine;

namespace options {

inline constexpr std::string_view kSound = kSoundKey.name;
inline constexpr std::string_view kMusic = kMusicKey.name;
inline constexpr std::string_view kVibration = kVibrationKey.name;
// Smoothed edges: a sample count under its key (on stores 4, off 0); unset, the window chooses
// by the device, and says what it chose through setAutomaticSmoothing. The window's picture is
// made when it opens, so a change holds from the next start.
inline constexpr std::string_view kSmoothEdges = kMultisamplingKey.name;
void setAutomaticSmoothing(bool on);

// Any stored value but 0 reads as on, so a hand-edited 2 does not silence the game.
bool isOn(Engine& engine, std::string_view key);
void set(Engine& engine, std::string_view key, bool on);
void apply(Engine& engine);

// Forgets the progress (kProgressKeys: level, object kind, coins, recent layouts), so the next
// level load starts a new game; the switches, the window's place and any other key stay.
void resetProgress(Engine& engine);

}  // namespace options
}  // namespace tr
