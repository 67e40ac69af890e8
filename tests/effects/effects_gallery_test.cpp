// The gallery scene: every driver once, each on an image whose material uses its own effect
// shader, and the drivers' values reach the materials through the real frame loop.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/effect_drivers.h"
#include "effects/effect_shaders.h"
#include "platform/core/engine.h"
#include "platform/render/shader_library.h"
#include "platform/ui/image.h"
#include "scenes/effects_gallery.h"

namespace tr::test {
namespace {

TEST(EffectsGallery, EveryEffectOnceWithItsOwnShaderAndLiveValues) {
  Engine engine;
  engine.addScene("gallery", buildEffectsGallery);
  engine.loadScene(0);
  engine.runFrames(2);
  Scene& s = *engine.scene();

  std::set<std::string> shaders;
  int images = 0;
  for (auto& go : s.objects()) {
    if (!go) continue;
    Image* image = go->getComponent<Image>();
    if (!image || !go->getComponent<EffectDriver>()) continue;
    ++images;
    Material& m = image->materialForRendering();
    EXPECT_NE(&m, &*engine.assets().find<Material>("UI Default")) << go->name;
    shaders.insert(m.shader);
    EXPECT_FALSE(m.floats().empty()) << go->name;  // the driver has written into it
    EXPECT_EQ(image->color.a, 1) << go->name;
  }
  std::set<std::string> expected;
  for (const EffectShader& e : effectShaders()) expected.insert(std::string(e.name));
  EXPECT_EQ(images, 28);
  EXPECT_EQ(shaders, expected);
  for (const std::string& name : expected) EXPECT_TRUE(ShaderLibrary::contains(name)) << name;

  // A value tuned in the scene arrives as it is.
  auto* pinch = s.find("Pinch_Custom")->getComponent<Image>();
  EXPECT_EQ(pinch->materialForRendering().getFloat("PinchUV_Size_1"), 0.6f);
  auto* wave2 = s.find("UI_Wave2_Custom")->getComponent<Image>();
  EXPECT_TRUE(wave2->materialForRendering().isKeywordEnabled("_DIR_RIGHT"));
  EXPECT_TRUE(wave2->materialForRendering().getTexture("_EdgeColor"));
}

}  // namespace
}  // namespace tr::test
