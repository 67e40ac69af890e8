#include "scenes/scene_registry.h"

#include "platform/core/engine.h"
#include "scenes/effects_gallery.h"
#include "scenes/game_scene.h"
#include "scenes/sandbox_scene.h"

namespace tr {

namespace {
constexpr int kSandbox = 1;
constexpr int kEffects = 2;
}  // namespace

void registerGameScenes(Engine& engine) {
  registerGameScene(engine);                                // build index 0: the payout reloads it
  engine.addScene("Sandbox", buildSandboxScene);            // kSandbox
  engine.addScene("Effects Gallery", buildEffectsGallery);  // kEffects
}

int sandboxSceneIndex() { return kSandbox; }
int effectsSceneIndex() { return kEffects; }

}  // namespace tr
