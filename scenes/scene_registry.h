#pragma once
// The scenes the executable can load, by build index. The game's scenes are added in build order
// (the game itself first); the sandbox and the effects gallery say where they are.

namespace tr {

class Engine;

void registerGameScenes(Engine& engine);
int sandboxSceneIndex();
int effectsSceneIndex();

}  // namespace tr
