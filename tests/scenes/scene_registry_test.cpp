#include "scenes/scene_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace tr::test {

// The indices handed back are the ones the engine loads each scene by; the payout relies on the
// game being build index 0.
TEST(SceneRegistry, EachIndexLoadsItsSceneAndTheGameIsFirst) {
  Engine engine;
  const GameScenes scenes = registerGameScenes(engine);
  EXPECT_EQ(scenes.game, 0);
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {scenes.sandbox, "Sandbox"}, {scenes.effects, "Effects Gallery"}, {scenes.game, "Game"}};
  for (const auto& c : cases) {
    engine.loadScene(c.index);
    engine.runFrames(1);
    ASSERT_TRUE(engine.scene()) << c.name;
    EXPECT_EQ(engine.scene()->name(), c.name);
    EXPECT_EQ(engine.scene()->buildIndex(), c.index);
  }
}

}  // namespace tr::test
