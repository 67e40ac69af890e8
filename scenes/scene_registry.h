#pragma once
// The scenes the executable can load, by build index. The game's scenes are added in build order
// (the game itself first); the sandbox and the effects gallery say where they are.

#include "scenes/effects_gallery.h"

namespace tr {

class Engine;

// `gallery`: where the effects gallery opens (its grid unless told otherwise).
void registerGameScenes(Engine& engine, const GalleryStart& gallery = {});
int sandboxSceneIndex();
int effectsSceneIndex();

}  // namespace tr
