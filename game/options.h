#pragma once
// The player's switches, stored with the progress so they hold across levels and starts: sound
// effects, music and vibration, each 1 (on, the default) or 0 (off) under its key. Setting one
// stores it and applies it at once; apply() brings the engine's mix and vibration device in line
// with what is stored (at start-up, and after the store changed under the game).

#include <string_view>

namespace tr {

class Engine;

namespace options {

inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kVibration = "Vibration";
inline constexpr std::string_view kAll[] = {kSound, kMusic, kVibration};

// Any stored value but 0 reads as on, so a hand-edited 2 does not silence the game.
bool isOn(Engine& engine, std::string_view key);
void set(Engine& engine, std::string_view key, bool on);
void apply(Engine& engine);

// Forgets the progress (level, object kind, coins, recent layouts: every stored key but the
// switches and the window's place), so the next level load starts a new game.
void resetProgress(Engine& engine);

}  // namespace options
}  // namespace tr
