#pragma once
// The stored-settings keys the game reads and writes, each with the value the game uses while
// the key is absent (a fresh install) and the values it can take. The settings command lists and
// checks keys against it.

#include <array>
#include <climits>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace tr {

struct StoredKey {
  std::string_view name;
  int defaultValue;
  std::string_view meaning;
  int minValue = INT_MIN, maxValue = INT_MAX;  // what the game stores and reads back sensibly
};

inline constexpr StoredKey kLevelKey{"Level", 1, "the level number shown", 1};
inline constexpr StoredKey kObjectTypeKey{"Object Type", 1, "the kind of object carried next", 0,
                                          3};
inline constexpr StoredKey kCoinsKey{"Coins", 100, "the coin balance", 0};
// The three most recently used course layouts, newest first; -1 for none.
inline constexpr StoredKey kRecentLayoutKeys[3] = {
    {"1st", -1, "the course layout used last", -1},
    {"2nd", -1, "the course layout used before that", -1},
    {"3rd", -1, "the course layout used before those", -1},
};

// The player's choices, stored beside the progress (the options panel, the desktop window); a
// reset of the progress keeps them.
inline constexpr StoredKey kSoundKey{"Sound", 1, "sound effects on (1) or off (0)", 0, 1};
inline constexpr StoredKey kMusicKey{"Music", 1, "music on (1) or off (0)", 0, 1};
inline constexpr StoredKey kVibrationKey{"Vibration", 1, "vibration on (1) or off (0)", 0, 1};
// The sides --window takes.
inline constexpr int kStoredWindowSideMin = 160, kStoredWindowSideMax = 16384;
inline constexpr StoredKey kWindowWidthKey{"Window Width", 540,
                                           "the desktop window's width in points",
                                           kStoredWindowSideMin, kStoredWindowSideMax};
inline constexpr StoredKey kWindowHeightKey{"Window Height", 960,
                                            "the desktop window's height in points",
                                            kStoredWindowSideMin, kStoredWindowSideMax};
inline constexpr StoredKey kWindowFullscreenKey{
    "Window Fullscreen", 0, "the desktop window fills the screen (1) or not (0)", 0, 1};
// Edge smoothing samples of the desktop window; -1 lets the window choose (4 on a GPU, none on a
// software rasteriser, where it nearly doubles the frame).
inline constexpr StoredKey kMultisamplingKey{"Multisampling", -1,
                                             "samples per pixel of the window's edges", -1};

// What a reset of the progress forgets.
inline constexpr StoredKey kProgressKeys[] = {
    kLevelKey,
    kObjectTypeKey,
    kCoinsKey,
    kRecentLayoutKeys[0],
    kRecentLayoutKeys[1],
    kRecentLayoutKeys[2],
};

// The player's choices, kept over a reset.
inline constexpr StoredKey kChoiceKeys[] = {
    kSoundKey,         kMusicKey,        kVibrationKey,
    kWindowWidthKey,   kWindowHeightKey, kWindowFullscreenKey,
    kMultisamplingKey,
};

// Every key the game uses: the progress, then the choices, each listed once above.
inline constexpr auto kStoredProgress = [] {
  std::array<StoredKey, std::size(kProgressKeys) + std::size(kChoiceKeys)> all{};
  size_t i = 0;
  for (const StoredKey& key : kProgressKeys) all[i++] = key;
  for (const StoredKey& key : kChoiceKeys) all[i++] = key;
  return all;
}();

inline const StoredKey* findStoredKey(std::string_view name) {
  for (const StoredKey& key : kStoredProgress)
    if (key.name == name) return &key;
  return nullptr;
}

}  // namespace tr
