#pragma once
// The scenes the executable can load, by build index. The game's scenes are added in build order,
// the game itself first: the payout reloads build index 0.

#include "scenes/effects_gallery.h"

namespace tr {

class Engine;

// Build indices, as the engine gave them out.
struct GameScenes {
  int game = -1;
  int sandbox = -1;
  int effects = -1;
};

// `gallery`: where the effects gallery opens (its grid unless told otherwise).
GameScenes registerGameScenes(Engine& engine, const GalleryStart& gallery = {});

}  // namespace tr
