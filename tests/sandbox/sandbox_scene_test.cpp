// The sandbox scene through the real loop: the truck starts its engine, drives on the forward
// pad with its trailer in tow, and the keys switch cameras, cars and the help panel.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "sandbox/car_input_controller.h"
#include "sandbox/set_camera.h"
#include "scenes/sandbox_scene.h"

namespace tr::test {
namespace {

class SandboxSceneTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene* scene = nullptr;

  void SetUp() override {
    engine.addScene("sandbox", buildSandboxScene);
    engine.loadScene(0);
    engine.runFrame(1.f / 60.f);
    scene = engine.scene();
  }
  GameObject& object(const char* name) {
    GameObject* go = scene->find(name);
    EXPECT_NE(go, nullptr) << name;
    return *go;
  }
  void tap(Key k) {
    engine.input().keyPressed(k);
    engine.runFrame(1.f / 60.f);
    engine.input().keyReleased(k);
  }
};

TEST_F(SandboxSceneTest, TheTruckDrivesOnTheForwardPadTowingItsTrailer) {
  auto* truck = object("Truck").getComponent<CarInputController>();
  ASSERT_NE(truck, nullptr);
  EXPECT_TRUE(truck->carInFocus);
  EXPECT_FALSE(truck->engineWorking);  // the start clip is playing
  engine.runFrames(90);
  ASSERT_TRUE(truck->engineWorking);

  Transform& truckAt = truck->transform();
  Transform& trailerAt = object("Trailer").transform();
  const vec3 start = truckAt.position();
  const float hitched = glm::distance(start, trailerAt.position());
  auto* pad = object("Forward Button").getComponent<TouchPad>();
  for (auto& press : pad->onPress) press();
  engine.runFrames(240);
  EXPECT_GT(glm::dot(truckAt.position() - start, truckAt.forward()), 5.f);
  EXPECT_NEAR(glm::distance(truckAt.position(), trailerAt.position()), hitched, 0.5f);
  EXPECT_GT(truckAt.up().y, 0.95f);  // still on its wheels
  EXPECT_GT(truck->getComponent<AudioSource>()->pitch, 1.f);
  for (auto& release : pad->onRelease) release();
  EXPECT_FALSE(truck->IsForward);

  // The beacon hovers straight above the truck.
  const vec3 beacon = object("Beacon").transform().position();
  EXPECT_NEAR(glm::distance(beacon, truckAt.position() + vec3(0, 1.3f, 0)), 0, 1e-3f);
}

TEST_F(SandboxSceneTest, KeysSwitchCamerasCarsAndTheHelpPanel) {
  // Found while active: finding skips inactive objects.
  auto* sw = object("Camera Switcher").getComponent<SetCamera>();
  ASSERT_NE(sw, nullptr);
  GameObject& chase = object("Chase Camera");
  GameObject& help = object("Help");
  ASSERT_EQ(sw->cameras.size(), 3u);
  EXPECT_TRUE(chase.activeSelf());
  EXPECT_FALSE(sw->cameras[1]->activeSelf());
  tap(Key::V);
  EXPECT_TRUE(sw->cameras[1]->activeSelf());
  EXPECT_FALSE(chase.activeSelf());
  tap(Key::C);
  EXPECT_EQ(sw->carController.get(), object("Car").getComponent<CarInputController>());
  EXPECT_FALSE(object("Truck").getComponent<CarInputController>()->carInFocus);
  tap(Key::F1);
  EXPECT_FALSE(help.activeSelf());
  engine.runFrames(120);  // the rigs and cars keep running
}

}  // namespace
}  // namespace tr::test
