/*
 * Registers the scenes in a fixed order and hands out the later two's build indices from
 * constants, which must match that order.
 */
#include "scenes/scene_registry.h"

#include "platform/core/engine.h"
#include "scenes/game_scene.h"
#include "scenes/sandbox_scene.h"

namespace tr {

namespace {
// Not derived from the calls below: a scene added before the sandbox would make its index 2.
constexpr int kSandbox = 1;
constexpr int kEffects = 2;
}  // namespace

void registerGameScenes(Engine& engine, const GalleryStart& gallery) {
  registerGameScene(engine);                      // build index 0: the payout reloads it
  engine.addScene("Sandbox", buildSandboxScene);  // kSandbox
  // Captures a copy, since `gallery` may be a default temporary that dies when this call's full
  // expression ends.
  engine.addScene("Effects Gallery",
                  [gallery](Scene& s) { buildEffectsGallery(s, gallery); });  // kEffects
}

int sandboxSceneIndex() { return kSandbox; }
int effectsSceneIndex() { return kEffects; }

}  // namespace tr
