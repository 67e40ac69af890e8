/*
 * Hands the engine a builder for each scene and returns the indices it gave them.
 */
#include "scenes/scene_registry.h"

#include "platform/core/engine.h"
#include "scenes/game_scene.h"
#include "scenes/sandbox_scene.h"

namespace tr {

GameScenes registerGameScenes(Engine& engine, const GalleryStart& gallery) {
  GameScenes scenes;
  scenes.game = registerGameScene(engine);
  scenes.sandbox = engine.addScene("Sandbox", buildSandboxScene);
  // `gallery` is captured by copy, since the builder runs on a later load, when the reference may
  // dangle.
  scenes.effects =
      engine.addScene("Effects Gallery", [gallery](Scene& s) { buildEffectsGallery(s, gallery); });
  return scenes;
}

}  // namespace tr
