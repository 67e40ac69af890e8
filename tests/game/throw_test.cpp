// The throw's tables at their band edges, and the release through the real loop.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/game/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

float above(float v) { return std::nextafter(v, 2.f); }
float below(float v) { return std::nextafter(v, -1.f); }

struct BandCase {
  float energy;
  float forward;
  int aprox, max;
};

// Each bound is compared strictly against its single-precision constant.
const BandCase kBands[] = {
    {0.f, 20, 1, 2},          {0.1f, 20, 1, 2},   {above(0.1f), 22, 2, 5},   {0.2f, 22, 2, 5},
    {above(0.2f), 24, 3, 10}, {0.3f, 24, 3, 10},  {above(0.3f), 26, 3, 10},  {0.4f, 26, 3, 10},
    {above(0.4f), 28, 3, 10}, {0.5f, 28, 3, 10},  {above(0.5f), 35, 3, 10},  {0.6f, 35, 3, 10},
    {above(0.6f), 37, 4, 15}, {0.7f, 37, 4, 15},  {above(0.7f), 39, 6, 20},  {0.8f, 39, 6, 20},
    {above(0.8f), 42, 7, 30}, {0.95f, 42, 7, 30}, {above(0.95f), 42, 8, 40}, {1.f, 42, 8, 40},
    {below(0.1f), 20, 1, 2},
};

TEST(ThrowTables, BandsChangeOnlyAboveTheirBounds) {
  Engine engine;
  GameManager* gm = nullptr;
  engine.addScene("s", [&](Scene& s) { gm = s.createObject("gm")->addComponent<GameManager>(); });
  engine.loadScene(0);
  engine.runFrame(kFrame);
  for (const BandCase& c : kBands) {
    EXPECT_EQ(GameManager::ThrowForwardForce(c.energy), c.forward) << c.energy;
    gm->energyvalue = c.energy;
    gm->SetApproxBounce_BasedOnThrowForce();
    EXPECT_EQ(gm->AproxBounce, c.aprox) << c.energy;
    EXPECT_EQ(gm->MaxBounce, c.max) << c.energy;
  }
}

class Release : public GameFixture {
 protected:
  TempDir dir{"tr_release"};
  std::string tracePath = (dir / "trace.jsonl").string();
  // The impulses of a kind ("linear" or "angular") the trace recorded, as the physics was given
  // them (float for float).
  std::vector<vec3> tracedImpulses(const std::string& kind = "linear") {
    engine.trace().close();
    std::ifstream in(tracePath);
    std::vector<vec3> out;
    const std::string key = R"("kind":")" + kind + R"(","v":[)";
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(key);
      if (at == std::string::npos) continue;
      vec3 v;
      if (std::sscanf(line.c_str() + at + key.size(), "%f,%f,%f", &v.x, &v.y, &v.z) == 3)
        out.push_back(v);
    }
    return out;
  }
  void endRun() {
    engine.input().pointerPressed(engine.screenSize() * 0.5f);
    engine.runFrame(kFrame);
    frames(5);
    level.gm->DoEndRun_TheCharacter();
  }
};

TEST_F(Release, ThrownCopyIsReleasedAfterSixTenthsWithTheEnergysImpulse) {
  struct Case {
    float energy;
    vec3 impulse;
  };
  for (Case c : {Case{0.f, {0, 20, 20}}, Case{0.5f, {0, 30, 42}}, Case{1.f, {0, 40, 84}},
                 Case{0.05f, {0, 21, 21}}}) {
    load([&](Scene&, Level& l) { l.gm->energyvalue = c.energy; });
    GameManager& gm = *level.gm;
    ASSERT_TRUE(engine.trace().open(tracePath));
    endRun();
    frames(35);  // 0.58 s
    EXPECT_FALSE(gm.MainObject->activeSelf());
    EXPECT_TRUE(level.follow->DoFollowPlayer);
    frames(2);
    ASSERT_TRUE(gm.MainObject->activeSelf()) << c.energy;
    EXPECT_FALSE(gm.DuplicateObject->activeSelf());
    EXPECT_EQ(gm.MainObject->transform().parent(), gm.EmptyGameobject.get());
    EXPECT_FALSE(level.follow->DoFollowPlayer);
    auto* body = gm.MainObject->getComponent<Rigidbody>();
    EXPECT_FALSE(body->isKinematic);
    // The launch is an impulse: momentum, so velocity is impulse over mass (gravity aside).
    vec3 v = body->velocity() * body->mass;
    EXPECT_NEAR(v.z, c.impulse.z, 0.05f * c.impulse.z) << c.energy;
    EXPECT_NEAR(v.y, c.impulse.y, 0.05f * c.impulse.y + 0.5f) << c.energy;
    EXPECT_FALSE(gm.IsOutforCrack);
    // The impulse itself, as given, to float precision.
    // It leaves tumbling, whatever the energy: a spin about all three axes at once.
    const vec3 spin = body->angularVelocity();
    EXPECT_GT(glm::length(spin), 3.f) << "the thrown copy leaves spinning, at energy " << c.energy;
    EXPECT_GT(std::min({spin.x, spin.y, spin.z}), 0.f) << "spun about x, y and z";
    // The impulse itself, as given, to float precision.
    const std::vector<vec3> given = tracedImpulses();
    ASSERT_EQ(given.size(), 1u) << c.energy;
    EXPECT_FLOAT_EQ(given[0].x, 0) << c.energy;
    EXPECT_FLOAT_EQ(given[0].y, c.impulse.y) << c.energy;
    EXPECT_FLOAT_EQ(given[0].z, c.impulse.z) << c.energy;
    const std::vector<vec3> spun = tracedImpulses("angular");
    ASSERT_EQ(spun.size(), 1u) << c.energy;
    EXPECT_EQ(spun[0], vec3(500, 500, 500)) << "the launch spin, at energy " << c.energy;
  }
}

TEST_F(Release, ImpactsCountOneScaledSecondAfterTheRelease) {
  load();
  GameManager& gm = *level.gm;
  endRun();
  seconds(0.6f);
  frames(1);
  // The background fades out linearly over 2 s from the release.
  const float alphaAtRelease = gm.UIBG->color.a;
  seconds(1);
  EXPECT_NEAR(gm.UIBG->color.a, alphaAtRelease - 0.5f, 0.03f);
  seconds(1.05f);
  EXPECT_EQ(gm.UIBG->color.a, 0.f);
  load();  // a fresh level: its own controller
  endRun();
  seconds(0.6f + 0.95f);
  EXPECT_FALSE(level.gm->IsOutforCrack);
  seconds(0.1f);
  EXPECT_TRUE(level.gm->IsOutforCrack);
}

TEST_F(Release, WhileTheGameIsHiddenTheReleaseStillComesOnRealTime) {
  load();
  GameManager& gm = *level.gm;
  endRun();
  engine.setTimeScale(0);
  seconds(0.7f);
  EXPECT_TRUE(gm.MainObject->activeSelf());
  const vec3 at = gm.MainObject->transform().position();
  seconds(2);
  EXPECT_EQ(gm.MainObject->transform().position(), at);  // physics stands still
  EXPECT_FALSE(gm.IsOutforCrack);
  EXPECT_EQ(gm.UIBG->color.a, 1.f) << "the background's fade runs on scaled time";
  // The runner's walk to the throw depth runs on real time: done while the game is hidden.
  EXPECT_NEAR(level.runner->position().z, 40.f, 1e-3f);
  engine.setTimeScale(1);
  seconds(1.05f);
  EXPECT_TRUE(gm.IsOutforCrack);
}

TEST_F(Release, TheCameraJumpsToTheThrownCopyKeepingItsOffset) {
  load();
  GameManager& gm = *level.gm;
  const vec3 offset = level.follow->Distance_CarAndCamera;
  endRun();
  seconds(0.7f);
  frames(1);
  EXPECT_NEAR(
      glm::length(gm.MainObject->transform().position() - level.camera->position() - offset), 0.f,
      0.5f);  // the copy moves on after the camera's update in the frame
  for (int i = 0; i < 20; ++i) {
    frames(1);
    vec3 gap = gm.MainObject->transform().position() - level.camera->position();
    EXPECT_LT(glm::length(gap - offset), 1.f);
  }
}

TEST_F(Release, JumpSoundPlaysAtHalfPitchAndEveryBounceBuzzes) {
  load();
  GameManager& gm = *level.gm;
  endRun();
  for (int i = 0; i < 60 && !gm.MainObject->activeSelf(); ++i) frames(1);
  // In the frame of the release, before physics moves the copy: the emitter stands where it is.
  const vec3 releasedAt = gm.MainObject->transform().position();
  auto jumpEmitters = [&] {
    std::vector<AudioSource*> found;
    for (auto& src : engine.scene()->system<AudioSourceRegistry>().sources())
      if (src && src->clip == gm.JumpClip) found.push_back(src.get());
    return found;
  };
  std::vector<AudioSource*> heard = jumpEmitters();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]->pitch, 0.5f);
  EXPECT_TRUE(heard[0]->isPlaying());
  EXPECT_LT(glm::length(heard[0]->transform().position() - releasedAt), 1e-4f);
  // It goes 3 s later.
  seconds(2.9f);
  EXPECT_EQ(jumpEmitters().size(), 1u);
  seconds(0.2f);
  EXPECT_TRUE(jumpEmitters().empty());
  pulses.clear();
  gm.DoVibrateOnBounce();
  gm.DoVibrateOnBounce();
  EXPECT_EQ(pulses, (std::vector<int64_t>{20, 20}));
}

}  // namespace
}  // namespace tr::test
