// Whole levels of the game scene, from load to reload, played by the autoplayer (pointer input
// only, the skilled steering): it presses the touch pad once loading is over, steers to the
// run-end gate, waits for the finish panel and presses one of its buttons. The kinds come in
// turn with the progress, and the energy at the release decides how far the throw goes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "course/obstacle_formation.h"
#include "course/obstacle_manager.h"
#include "game/game_manager.h"
#include "game/player_movement.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/device/publisher_sdk.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "scenes/game_scene.h"
#include "tests/support/autoplay.h"
#include "tests/support/game_scene_fixture.h"

namespace tr::test {
namespace {

class LevelScenario : public GameSceneFixture {
 protected:
  LevelScenario() : GameSceneFixture(11) {}
  uint64_t plays = 0;

  // A copy of the formation's template `code` (1 to 4 raise the energy, 5 to 8 lower it) at x, z.
  ObstacleManager* placeGate(int code, float x, float z) {
    const GameObject* proto =
        ObstacleFormation::Instance->PrefabObstacles.at(static_cast<size_t>(code)).get();
    if (!proto) return nullptr;
    return engine.scene()
        ->instantiate(*proto, vec3(x, 0, z), quat(1, 0, 0, 0))
        ->getComponent<ObstacleManager>();
  }
  // Starts the run with the runner held at steering x (the finger lifted).
  void runAt(float x) {
    const vec2 finger{270, 300};
    engine.input().pointerPressed(finger);
    engine.runFrame(kFrame);
    engine.input().pointerReleased(finger);
    engine.runFrame(kFrame);
    PlayerMovement::Instance->transform().setLocalPosition({x, 0, 0});
  }

  // When the finish panel shows, the thrown copy's main body (what the player followed) lies on
  // the landing area, inside the rails and above the ground, whole, and inside the camera's view.
  void expectBodyOnTheField() {
    GameObject* thrown = gm().MainObject.get();
    ASSERT_TRUE(thrown);
    const Rigidbody* body = thrown->getComponent<Rigidbody>();
    ASSERT_TRUE(body);
    const vec3 at = body->worldCenterOfMass();
    SCOPED_TRACE(testing::Message()
                 << thrown->name << " at " << at.x << ", " << at.y << ", " << at.z);
    EXPECT_GT(at.y, 0.05f) << "sunk into the ground";
    EXPECT_LT(at.y, 2.f);
    EXPECT_LT(std::fabs(at.x), 3.7f) << "outside the rails";
    EXPECT_GT(at.z, gm().ThrowHere->position().z);
    // Its first child is the drawn main body: still part of the object, still drawn.
    ASSERT_GT(thrown->transform().childCount(), 0);
    const GameObject& main = thrown->transform().child(0)->gameObject();
    EXPECT_TRUE(main.activeInHierarchy()) << main.name;
    const vec3 screen = engine.mainCamera()->worldToScreenPoint(at);
    EXPECT_GT(screen.z, 0) << "behind the camera";
    EXPECT_GE(screen.x, 0);
    EXPECT_LE(screen.x, engine.screenSize().x);
    EXPECT_GE(screen.y, 0);
    EXPECT_LE(screen.y, engine.screenSize().y);
  }
  struct Played {
    int kind = 0, zone = 0, credited = 0;
    float energy = 0;
    bool reloaded = false;
  };
  // One level from load to reload. `energy` >= 0 forces the energy at the run end; `each`
  // sees every frame of the level as it ends.
  Played play(FinishChoice choice, float energy = -1,
              const std::function<void(GameManager&)>& each = {}) {
    Played out;
    out.kind = engine.settings().getInt("Object Type", 1);
    engine.loadScene(0);
    const AutoplayOptions o = autoplayOptions(1, ++plays, choice, 1);
    Autoplayer player(o, nullptr);
    bool forced = false, overTopBar = false, finishSeen = false;
    autoplay(engine, player, o, [&] {
      if (GameManager* gm = GameManager::Instance.get(); gm && gm->RunEnd && !gm->IsLevelComplete) {
        // After the run the energy panel slides to its dock, never over the top bar.
        vec2 barLo, barHi, lo, hi;
        gm->UIBG->getComponent<UIRect>()->screenRect(barLo, barHi);
        if (gm->EnergyPanel->activeInHierarchy()) {
          gm->EnergyPanel->getComponent<UIRect>()->screenRect(lo, hi);
          overTopBar = overTopBar || (hi.y > barLo.y && lo.x < barHi.x && hi.x > barLo.x);
        }
      }
      if (GameManager* gm = GameManager::Instance.get();
          gm && !finishSeen && gm->FinishPanel->activeSelf()) {
        finishSeen = true;
        expectBodyOnTheField();
      }
      if (GameManager* gm = GameManager::Instance.get();
          gm && gm->RunEnd && energy >= 0 && !forced) {
        gm->energyvalue = energy;  // the release comes 0.6 s after the run end
        forced = true;
      }
      if (GameManager* gm = GameManager::Instance.get(); gm && each) each(*gm);
    });
    EXPECT_EQ(player.error(), "");
    EXPECT_EQ(player.finished().size(), 1u) << "the level did not finish";
    EXPECT_TRUE(finishSeen);
    EXPECT_FALSE(overTopBar) << "the energy panel crossed the top bar";
    if (player.finished().empty()) return out;
    const LevelRecord& r = player.finished().front();
    engine.runFrame(kFrame);  // the reload the payout asked for
    out.reloaded = GameManager::Instance && !GameManager::Instance->IsLevelComplete;
    out.zone = r.zone;
    out.energy = r.energy;
    out.credited = r.credited;
    EXPECT_EQ(r.kind, out.kind);
    return out;
  }
};

TEST_F(LevelScenario, WholeLevelFromLoadToReload) {
  Played p = play(FinishChoice::NoThanks);
  EXPECT_EQ(p.kind, 1);
  EXPECT_TRUE(p.reloaded);
  EXPECT_GE(p.zone, 1);
  EXPECT_EQ(engine.settings().getInt("Level", 1), 2);
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
  EXPECT_EQ(engine.settings().getInt("Coins", 100), 100 + 10 * p.zone);
}

TEST_F(LevelScenario, WholeLevelsInTurnWithTheProgressAdvancing) {
  const int kinds[] = {1, 2, 3, 0, 1};
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    const int coinsBefore = engine.settings().getInt("Coins", 100);
    const bool reward = level % 2 == 0;
    Played p = play(reward ? FinishChoice::Reward : FinishChoice::NoThanks);
    EXPECT_EQ(p.kind, kinds[level - 1]);
    EXPECT_TRUE(p.reloaded);
    EXPECT_GE(p.zone, 1);
    EXPECT_EQ(engine.settings().getInt("Level", 1), level + 1);
    const int credited = engine.settings().getInt("Coins", 100) - coinsBefore;
    EXPECT_EQ(credited, p.credited);
    if (reward) EXPECT_EQ(credited % (10 * p.zone), 0);  // 10 x zone x the tracker's multiplier
    else EXPECT_EQ(credited, 10 * p.zone);
    std::printf("level %d kind %d energy %.2f zone %d credited %d\n", level, p.kind, p.energy,
                p.zone, credited);
  }
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
}

// On the second level (the SDK keeps the callbacks the first level's controller registered),
// the SDK hides the game for 2 s in the middle of the run and again during the flight: scaled
// time stops meanwhile, and the level still plays to its end once the game is shown again.
TEST_F(LevelScenario, HidingTheGameMidRunAndMidFlightStillFinishesTheLevel) {
  PublisherSdk& sdk = engine.service<PublisherSdk>();
  play(FinishChoice::NoThanks);
  int runFrames = 0, flightFrames = 0, hiddenFrames = 0;
  Played p = play(FinishChoice::NoThanks, -1, [&](GameManager& gm) {
    int& phase = gm.RunEnd ? flightFrames : runFrames;
    if (!gm.CanRun && !gm.RunEnd) return;  // before the run, or knocked back
    ++phase;
    if (phase == 60) sdk.simulateHideOrShow(false);
    if (engine.time().timeScale == 0) ++hiddenFrames;
    if (phase == 180) sdk.simulateHideOrShow(true);
  });
  EXPECT_TRUE(p.reloaded);
  EXPECT_GE(p.zone, 1);
  EXPECT_GE(hiddenFrames, 2 * 120);
  EXPECT_EQ(engine.time().timeScale, 1.f);
}

TEST_F(LevelScenario, EnergyDecidesHowFarTheThrowGoes) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    engine.settings().setInt("Object Type", kind);
    const Played weak = play(FinishChoice::NoThanks, 0);
    engine.settings().setInt("Object Type", kind);
    const Played strong = play(FinishChoice::NoThanks, 1);
    std::printf("kind %d: energy 0 -> zone %d, energy 1 -> zone %d\n", kind, weak.zone,
                strong.zone);
    EXPECT_EQ(weak.energy, 0.f);
    EXPECT_EQ(strong.energy, 1.f);
    EXPECT_GE(weak.zone, 1);
    EXPECT_LE(weak.zone, 3);
    EXPECT_GE(strong.zone, 9);
  }
}

// Where two lanes meet, a runner passes through one energy gate at most: a gain and a loss side
// by side never both fire. Two gates of one row stand in lanes 1 and 2 just ahead of the start;
// the runner is held at each sideways place and runs through them.
TEST_F(LevelScenario, OneEnergyGatePerPassWhereLanesMeet) {
  struct Case {
    float x;
    int fired;  // -1: at most one of the two
  };
  for (Case c : {Case{0, 1}, Case{0.9f, 1}, Case{0.3f, -1}, Case{0.45f, -1}, Case{0.6f, -1}}) {
    SCOPED_TRACE(c.x);
    loadLevel();
    std::vector<ObstacleManager*> gates{placeGate(1, 0, 2.5f), placeGate(5, 0.9f, 2.5f)};
    ASSERT_TRUE(gates[0] && gates[1]);
    runAt(c.x);
    runUntil([&] { return runnerZ() >= 4; }, 5);
    int fired = 0;
    for (ObstacleManager* g : gates) fired += g->IsTrigered ? 1 : 0;
    if (c.fired >= 0) EXPECT_EQ(fired, c.fired);
    else EXPECT_LE(fired, 1);
  }
}

// Once the level is over the progress names the next one: the top bar's level label leaves the
// bar for the finish card, where it heads "Complete!" with the level just played; the next level
// shows its own number in the bar.
TEST_F(LevelScenario, TheFinishedLevelHeadsTheFinishCardNotTheTopBar) {
  auto rect = [](const GameObject& go) {
    vec2 lo, hi;
    go.getComponent<UIRect>()->screenRect(lo, hi);
    return std::pair{lo, hi};
  };
  auto inside = [](std::pair<vec2, vec2> a, std::pair<vec2, vec2> b) {
    return a.first.x >= b.first.x && a.first.y >= b.first.y && a.second.x <= b.second.x &&
           a.second.y <= b.second.y;
  };
  auto overlaps = [](std::pair<vec2, vec2> a, std::pair<vec2, vec2> b) {
    return a.first.x < b.second.x && b.first.x < a.second.x && a.first.y < b.second.y &&
           b.first.y < a.second.y;
  };
  int panelFrames = 0;
  bool checked = false;
  play(FinishChoice::Reward, -1, [&](GameManager& gm) {
    const GameObject& label = gm.TxtLevel->gameObject();
    if (!gm.FinishPanel->activeSelf()) {
      EXPECT_TRUE(overlaps(rect(label), rect(gm.UIBG->gameObject())));
      return;
    }
    if (++panelFrames != 60) return;  // a second after the panel showed: the slide is over
    checked = true;
    EXPECT_EQ(gm.TxtLevel->text(), "Level 1");
    EXPECT_EQ(gm.Level(), 2);  // stored already: leaving now starts the next level
    EXPECT_FALSE(overlaps(rect(label), rect(gm.UIBG->gameObject())));
    EXPECT_TRUE(inside(rect(label), rect(*engine.scene()->find("Finish Card"))));
  });
  EXPECT_TRUE(checked);
  GameManager& next = gm();
  EXPECT_EQ(next.TxtLevel->text(), "Level 2");
  EXPECT_TRUE(inside(rect(next.TxtLevel->gameObject()), rect(next.UIBG->gameObject())));
}

// A pair run's copies stand a step behind one another in a lane; only the nearest, the first the
// runner meets, shows the amount, so no label in a column peeks out above another. Every energy
// gate has a label, and the copies behind still stand there (their frames show the run).
TEST_F(LevelScenario, OneAmountLabelPerPairRun) {
  int copies = 0;
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    loadLevel();
    struct Gate {
      float x, z;
      bool labelShown;
      std::string name;
    };
    std::vector<Gate> gates;
    for (Transform* t : ObstacleFormation::Instance->ObstacleContainer->children()) {
      auto* gate = t->gameObject().getComponent<ObstacleManager>();
      if (!gate ||
          !(t->gameObject().compareTag("Obstacle 1") || t->gameObject().compareTag("Obstacle 2")))
        continue;
      ASSERT_TRUE(gate->Label) << t->gameObject().name;
      gates.push_back({t->localPosition().x, t->localPosition().z, gate->Label->activeInHierarchy(),
                       t->gameObject().name});
    }
    for (const Gate& g : gates) {
      const Gate* ahead = nullptr;  // the nearest gate of the same lane in front of it
      for (const Gate& o : gates)
        if (std::fabs(o.x - g.x) < 0.01f && o.z < g.z - 0.01f && (!ahead || o.z > ahead->z))
          ahead = &o;
      const bool pairCopy = ahead && g.z - ahead->z < 1.f;
      if (!pairCopy) {
        EXPECT_TRUE(g.labelShown) << g.name << " at " << g.x << ", " << g.z;
        continue;
      }
      ++copies;
      EXPECT_EQ(ahead->name, g.name);
      EXPECT_FALSE(g.labelShown) << g.name << " at " << g.x << ", " << g.z;
    }
  }
  EXPECT_GT(copies, 0) << "no pair run in these levels";
}

// The layouts' codes 1 to 4 raise the energy and 5 to 8 lower it, each by more than the code
// before (one chevron more on the gate); a gate's name and label carry the amount it applies.
TEST_F(LevelScenario, EnergyGateCodesGiveGrowingAmountsAsLabelled) {
  loadLevel();
  float previous = 0;
  for (size_t code = 1; code <= 8; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    GameObject* gate = ObstacleFormation::Instance->PrefabObstacles.at(code).get();
    ASSERT_TRUE(gate && gate->getComponent<ObstacleManager>());
    const bool up = code <= 4;
    const float amount = gate->getComponent<ObstacleManager>()->effectvalue;
    EXPECT_TRUE(gate->compareTag(up ? "Obstacle 1" : "Obstacle 2"));
    EXPECT_EQ(amount > 0, up) << amount;
    const long percent = std::lround(std::fabs(amount) * 100);
    EXPECT_EQ(gate->name, (up ? "Energy Up " : "Energy Down ") + std::to_string(percent));
    if (code != 1 && code != 5) {
      EXPECT_GT(std::fabs(amount), std::fabs(previous)) << "gives more than the code before";
    }
    previous = amount;
  }
}

// The loss flash lights the span of the bar that the loss took, not the part that is kept.
TEST_F(LevelScenario, EnergyLossFlashesThePartThatIsLost) {
  loadLevel();
  const float before = gm().energyvalue;
  ASSERT_TRUE(placeGate(5, 0, 2.5f));  // -0.15
  runAt(0);
  runUntil([&] { return gm().energyvalue != before || runnerZ() >= 4; }, 5);
  const float after = gm().energyvalue;
  ASSERT_LT(after, before);
  engine.runFrames(12, kFrame);  // the flash is up, the bar still on its way down
  GameObject* mark = engine.scene()->find("Energy Loss Mark");
  ASSERT_TRUE(mark);
  ASSERT_TRUE(mark->getComponent<Image>()->enabled());
  EXPECT_GT(mark->getComponent<Image>()->alpha(), 0.3f);
  vec2 barLo, barHi, lo, hi;
  gm().EnergyBar->getComponent<UIRect>()->screenRect(barLo, barHi);
  mark->getComponent<UIRect>()->screenRect(lo, hi);
  const float width = barHi.x - barLo.x;
  EXPECT_NEAR((lo.x - barLo.x) / width, after, 0.02f);
  EXPECT_NEAR((hi.x - barLo.x) / width, before, 0.02f);
  // Once the flash has faded the mark is gone.
  engine.runFrames(120, kFrame);
  EXPECT_FALSE(mark->getComponent<Image>()->enabled());
}

// Steered to either end of its range, the runner and the object it carries are wholly on the
// screen, on the tests' screen and on a narrower, taller phone.
TEST_F(LevelScenario, RunnerStaysInViewAtTheTracksEdge) {
  for (vec2 screen : {vec2(540, 960), vec2(540, 1200), vec2(360, 780), vec2(1280, 720)}) {
    engine.setScreenSize(screen);
    for (float side : {-1.f, 1.f}) {
      SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << " side " << side);
      loadLevel();
      runAt(side * PlayerMovement::Instance->clampvalue);
      engine.runFrames(30, kFrame);
      vec2 lo(1e9f), hi(-1e9f);
      int drawn = 0;
      for (auto& go : engine.scene()->objects()) {
        if (!go || !go->activeInHierarchy() || !go->transform().isChildOf(*gm().TheBossPlayer))
          continue;
        const MeshFilter* filter = go->getComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh || !go->getComponent<MeshRenderer>()) continue;
        const Bounds& b = filter->sharedMesh->bounds();
        for (int corner = 0; corner < 8; ++corner) {
          const vec3 local = b.center + b.extents * vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                                         corner & 4 ? 1 : -1);
          const vec3 at =
              engine.mainCamera()->worldToScreenPoint(go->transform().transformPoint(local));
          lo = glm::min(lo, vec2(at));
          hi = glm::max(hi, vec2(at));
        }
        ++drawn;
      }
      ASSERT_GT(drawn, 6);  // the figure's boxes and the carried object's parts
      EXPECT_GE(lo.x, 0);
      EXPECT_LE(hi.x, screen.x);
      EXPECT_GE(lo.y, 0);
      EXPECT_LE(hi.y, screen.y);
    }
  }
}

// The page fills the first part of the loading bar with its downloads; the first course fills
// the rest of the same bar, never going back; the next level's bar starts empty.
TEST_F(LevelScenario, APageHeadStartAndTheCourseFillOneLoadingBar) {
  engine.installService(std::make_unique<LoadingHeadStart>(0.7f));
  engine.loadScene(0);
  engine.runFrame(kFrame);
  Image& bar = *gm().LoadingSlider;
  float last = bar.fillAmount;
  EXPECT_GE(last, 0.7f);
  for (int i = 0; i < 600 && gm().LoadingPanel->gameObject().activeInHierarchy(); ++i) {
    engine.runFrame(kFrame);
    if (!gm().LoadingSlider) break;
    EXPECT_GE(bar.fillAmount, last);
    last = bar.fillAmount;
  }
  EXPECT_GE(last, 0.99f) << "full when the course is built";
  engine.loadScene(0);
  engine.runFrames(3, kFrame);
  EXPECT_LT(gm().LoadingSlider->fillAmount, 0.2f) << "a later level starts from empty";
}

// Parts come off on hard impacts, drawn at random: several levels of every kind, at low, middle
// and full energy, all end with the body on the field (checked in play()).
TEST_F(LevelScenario, EveryKindEndsOnTheFieldInView) {
  for (uint64_t seed : {3u, 11u}) {
    engine.random().setSeed(seed);
    for (int kind = 0; kind < 4; ++kind)
      for (float energy : {0.f, 0.5f, 1.f}) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " kind " << kind << " energy " << energy);
        engine.settings().setInt("Object Type", kind);
        EXPECT_TRUE(play(FinishChoice::NoThanks, energy).reloaded);
      }
  }
}

}  // namespace
}  // namespace tr::test
