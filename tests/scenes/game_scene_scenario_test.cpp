// The game scene from load to the release, played through pointer input only, as a finger
// would: wait for the loading screen, press, steer into an energy gain, an energy loss and a
// blocking obstacle, then around the rest to the run-end gate and the throw.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "course/obstacle_manager.h"
#include "game/audio_manager.h"
#include "game/camera_follow.h"
#include "game/game_manager.h"
#include "game/player_movement.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "scenes/game_scene.h"
#include "tests/support/game_scene_fixture.h"

namespace tr::test {
namespace {

class GameScenario : public GameSceneFixture {
 protected:
  GameScenario() : GameSceneFixture(5) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameSceneFixture::SetUp());
    startLoading();
  }

  PlayerMovement& steer() { return *PlayerMovement::Instance; }
  float steerX() { return steer().transform().localPosition().x; }

  // The placed gates of the course with their world depth, lane x and tag.
  struct Gate {
    Ref<ObstacleManager> gate;
    float z, x;
    std::string tag;
  };
  std::vector<Gate> gates() {
    std::vector<Gate> out;
    for (auto& go : engine.scene()->objects())
      if (go && go->activeInHierarchy())
        if (auto* g = go->getComponent<ObstacleManager>(); g && go->name != "Run End")
          out.push_back({g, go->transform().position().z, go->transform().position().x, go->tag});
    return out;
  }
  // Nearest armed gate ahead with that tag.
  std::optional<Gate> next(const std::string& tag) {
    std::optional<Gate> best;
    for (Gate& g : gates())
      if (g.tag == tag && g.z > runnerZ() + 0.6f && !g.gate->IsTrigered && (!best || g.z < best->z))
        best = g;
    return best;
  }
  // A lane whose next 3 units hold no blocking obstacle, nearest to the runner's.
  float freeLane() {
    float bestX = 0, bestCost = 1e9f;
    for (float x : {-0.9f, 0.f, 0.9f}) {
      bool blocked = false;
      for (Gate& g : gates())
        if ((g.tag == "Obstacle 3" || g.tag == "Obstacle 4") && std::fabs(g.x - x) < 0.1f &&
            g.z > runnerZ() - 0.3f && g.z < runnerZ() + 3.f)
          blocked = true;
      float cost = (blocked ? 100.f : 0.f) + std::fabs(x - steerX());
      if (cost < bestCost) bestCost = cost, bestX = x;
    }
    return bestX;
  }

  vec2 finger{270, 300};
  // One frame of a finger held down, sliding towards the lane at `x`, no faster than a thumb.
  void steerTowards(float x) {
    const float width = engine.screenSize().x;
    // Each frame the node covers 20 * (dx / width) * speed * dt.
    const float perPixel = 20.f / width * steer().speed * kFrame;
    float px = std::clamp((x - steerX()) / perPixel, -30.f, 30.f);
    finger.x += px;
    engine.input().pointerMoved(finger);
    engine.runFrame(kFrame);
    ASSERT_LE(std::fabs(steerX()), steer().clampvalue + 1e-5f);
  }
};

TEST_F(GameScenario, FromLoadToTheRelease) {
  // Loading: the course goes up behind the loading screen; the music waits.
  AudioSource& music = *AudioManager::Instance->getComponent<AudioSource>();
  ASSERT_TRUE(gm().LoadingPanel->gameObject().activeSelf());
  EXPECT_FALSE(gm().EnergyPanel->activeSelf());
  EXPECT_EQ(gm().TxtLevel->text(), "Level 1");
  ASSERT_TRUE(gm().MainObject);
  EXPECT_FALSE(gm().MainObject->activeSelf());
  // A press while loading reaches the loading screen, not the touch pad.
  engine.input().pointerPressed(finger);
  engine.runFrame(kFrame);
  engine.input().pointerReleased(finger);
  engine.runFrame(kFrame);
  EXPECT_FALSE(steer().isStarted);
  engine.runFrames(160, kFrame);  // 2.7 s
  EXPECT_TRUE(gm().LoadingPanel->gameObject().activeSelf());
  engine.runFrames(24, kFrame);  // 3.1 s
  EXPECT_FALSE(gm().LoadingPanel->gameObject().activeSelf());
  EXPECT_TRUE(music.isPlaying());
  engine.runFrames(36, kFrame);
  EXPECT_NEAR(music.volume, 1.f, 1e-3f);
  EXPECT_GT(gates().size(), 20u);

  // The first press starts the run.
  engine.input().pointerPressed(finger);
  engine.runFrame(kFrame);
  EXPECT_TRUE(gm().CanRun);
  EXPECT_TRUE(gm().EnergyPanel->activeSelf());

  // Into a blocking obstacle, an energy gain and an energy loss, then around the rest.
  bool gained = false, lost = false, knocked = false;
  float energy = gm().energyvalue;
  int frames = 0;
  while (!gm().RunEnd && frames++ < 60 * 45) {
    // A blocking obstacle first, then a gain, then a loss.
    std::optional<Gate> target;
    auto consider = [&](const char* tag) {
      if (auto g = next(tag); g && (!target || g->z < target->z)) target = g;
    };
    if (!knocked) {
      consider("Obstacle 3");
      consider("Obstacle 4");
    } else if (!gained) {
      consider("Obstacle 1");
    } else if (!lost) {
      consider("Obstacle 2");
    }
    steerTowards(target && target->z < runnerZ() + 4.f ? target->x : freeLane());
    if (gm().energyvalue > energy + 1e-6f) gained = true;
    if (gm().energyvalue < energy - 1e-6f) lost = true;
    energy = gm().energyvalue;
    if (steer().isIntrupted && !knocked) {
      knocked = true;
      const float z = runnerZ();
      EXPECT_FALSE(gm().CanRun);
      engine.runFrames(30, kFrame);
      EXPECT_LT(runnerZ(), z - 2.f);  // carried back
    }
    EXPECT_GE(energy, 0.f);
    EXPECT_LE(energy, 1.f);
  }
  EXPECT_TRUE(gained);
  EXPECT_TRUE(lost);
  EXPECT_TRUE(knocked);
  ASSERT_TRUE(gm().RunEnd) << "the run never reached the run-end gate";
  EXPECT_TRUE(steer().isEnded);

  // 0.6 s after the run end the thrown copy flies with the energy's impulse.
  const float e = gm().energyvalue;
  GameObject& thrown = *gm().MainObject;
  engine.runFrames(34, kFrame);
  EXPECT_FALSE(thrown.activeSelf());
  engine.runFrames(3, kFrame);
  ASSERT_TRUE(thrown.activeSelf());
  EXPECT_FALSE(gm().DuplicateObject->activeSelf());
  auto* body = thrown.getComponent<Rigidbody>();
  EXPECT_FALSE(body->isKinematic);
  const vec3 momentum = body->velocity() * body->mass;
  EXPECT_NEAR(momentum.z, GameManager::ThrowForwardForce(e) * (e + 1), 0.1f * 42);
  EXPECT_GT(momentum.y, 0.f);
  EXPECT_FALSE(CameraFollowToObject::Instance->DoFollowPlayer);
  const vec3 offset = CameraFollowToObject::Instance->Distance_CarAndCamera;
  engine.runFrames(30, kFrame);
  const vec3 gap = thrown.transform().position() - engine.mainCamera()->transform().position();
  EXPECT_LT(glm::length(gap - offset), 1.f);
  EXPECT_GT(thrown.transform().position().z, gm().ThrowHere->position().z + 1.f);
}

}  // namespace
}  // namespace tr::test
