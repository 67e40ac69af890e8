// The television's impact handling: the guard and the contacts of the 0.1 s wait, the two glass
// batches, hard and soft impacts at their exact thresholds, pushes and drag, the damage texture
// sequence, rest detection, and the order of the random draws.

#include "platform/core/settings.h"
#include "throwables/retro_tv_behaviour.h"

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/random.h"
#include "tests/support/temp_dir.h"
#include "tests/throwables/throwable_fixture.h"

namespace tr::test {
namespace {

class RetroTV : public ThrowableFixture {
 protected:
  RetroTVBehaviour* tv = nullptr;

  void SetUp() override {
    ThrowableFixture::SetUp();
    tv = load<RetroTVBehaviour>(0.5f, [this](RetroTVBehaviour& c) {
      giveLook(c);
      c.AvoidCollision = "Runner";
      for (GameObject* piece : glass) c.GlassParts.push_back(piece);
    });
  }
  // One impact step on `part` at `speed`.
  void impact(GameObject* part, float speed) {
    tv->onCollisionEnter(hit(part, speed));
    ASSERT_TRUE(untilStep(tv->count));
  }
  // Another part of the set, like the fixture's second one (no cracked version).
  GameObject* extraPart(Scene& s, const std::string& name) {
    GameObject* part = s.createObject(name, &root->transform());
    part->tag = "Object Parts";
    part->addComponent<MeshCollider>()->sharedMesh =
        parts[1]->getComponent<MeshCollider>()->sharedMesh;
    return part;
  }
  int looseGlass(int from, int to) const {
    int n = 0;
    for (int i = from; i <= to; ++i) n += loose(glass[static_cast<size_t>(i)]);
    return n;
  }
};

TEST_F(RetroTV, CreationSetsTheIntactLookAnElasticSurfaceAndTakesTheBounceNumbers) {
  EXPECT_TRUE(engine.log().contains("Called"));
  EXPECT_EQ(textureIndex(), 0);
  EXPECT_EQ(surface->bounciness, 1);
  EXPECT_EQ(surface->dynamicFriction, 0.5f);
  EXPECT_EQ(surface->staticFriction, 0.5f);
  EXPECT_EQ(tv->rb.get(), body);
  EXPECT_EQ(tv->AproxBounce, 3);  // energy 0.5
  EXPECT_EQ(tv->MaxBounce, 10);

  // Each activation takes them again, at the energy of that moment.
  gm->energyvalue = 1;
  root->setActive(false);
  root->setActive(true);
  EXPECT_EQ(tv->AproxBounce, 8);
  EXPECT_EQ(tv->MaxBounce, 40);
}

TEST_F(RetroTV, FirstStepBreaksTheFirstBatchWhateverTheSpeedAndBeforeTheObjectIsLive) {
  ASSERT_FALSE(gm->IsOutforCrack);
  impact(parts[1], 0);
  EXPECT_EQ(tv->count, 1);
  EXPECT_EQ(looseGlass(0, 6), 7);
  EXPECT_EQ(looseGlass(7, 13), 0);
  EXPECT_EQ(copies("Sound Emitter"), 1);  // the glass crack, not an impact sound
  EXPECT_EQ(copies("Glass Burst"), 1);
  // The burst rides along with the set.
  for (auto& go : engine.scene()->objects()) {
    if (go && go->name == "Glass Burst") {
      EXPECT_EQ(go->transform().parent(), &root->transform());
    }
  }
  EXPECT_EQ(pulses, (std::vector<int64_t>{20}));
}

TEST_F(RetroTV, SecondBatchOnlyAtAHardThirdStep) {
  struct Case {
    float third;
    int secondBatch;
  } cases[] = {{5.f, 0}, {5.01f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.third);
    tv = load<RetroTVBehaviour>(0.5f, [this](RetroTVBehaviour& b) {
      giveLook(b);
      for (GameObject* piece : glass) b.GlassParts.push_back(piece);
    });
    impact(parts[1], 1);
    impact(parts[1], 9);
    EXPECT_EQ(looseGlass(7, 13), 0);
    impact(parts[1], c.third);
    EXPECT_EQ(looseGlass(7, 13), c.secondBatch);
    impact(parts[1], 9);  // a later hard step never breaks what the third left
    EXPECT_EQ(looseGlass(7, 13), c.secondBatch);
  }
}

TEST_F(RetroTV, ContactsDuringTheWaitAreListedButStartNoStep) {
  tv->onCollisionEnter(hit(parts[0], 1));
  EXPECT_TRUE(tv->impactPending());
  frames(3);  // 0.05 s
  tv->onCollisionEnter(hit(parts[1], 1));
  ASSERT_TRUE(untilStep(tv->count));
  EXPECT_EQ(tv->count, 1);
  EXPECT_FALSE(tv->impactPending());
  frames(20);
  EXPECT_EQ(tv->count, 1);
  // Soft: both reports stay for the next hard impact.
  EXPECT_EQ(tv->Hited.size(), 2u);

  // After the step a contact starts a routine of its own.
  impact(parts[1], 1);
  EXPECT_EQ(tv->count, 2);
  EXPECT_EQ(tv->Hited.size(), 3u);
  impact(parts[1], 6);
  EXPECT_TRUE(tv->Hited.empty());
}

TEST_F(RetroTV, ContactsWithGlassOrTheAvoidedObjectAreIgnored) {
  for (const char* name : {"Glass Parts", "Runner"}) {
    GameObject* other = engine.scene()->createObject(name);
    tv->onCollisionEnter(hit(parts[0], 10, other));
  }
  EXPECT_FALSE(tv->impactPending());
  EXPECT_TRUE(tv->Hited.empty());
  frames(20);
  EXPECT_EQ(tv->count, 0);
}

// Counts what one live impact step leaves behind, over several seeds for the chance draws.
struct Effects {
  int sparks = 0, dust = 0, sounds = 0;
};

TEST_F(RetroTV, HardAndSoftImpactsAtTheirExactThresholds) {
  gm->IsOutforCrack = true;
  impact(parts[1], 1);  // the first step's glass is out of the way
  struct Case {
    float speed;
    bool sparks, dust, sound;
  } cases[] = {
      {2.f, false, false, false}, {2.01f, false, false, true}, {3.f, false, false, true},
      {4.f, false, false, true},  {5.f, false, false, true},   {5.01f, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Effects seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      engine.random().setSeed(seed);
      int sparks = 0, dust = 0;
      seen.sounds += spawned("Sound Emitter", [&] {
        dust =
            spawned("Dust", [&] { sparks = spawned("Spark", [&] { impact(parts[1], c.speed); }); });
      });
      seen.sparks += sparks;
      seen.dust += dust;
    }
    EXPECT_EQ(seen.sparks > 0, c.sparks);
    EXPECT_LT(seen.sparks, 12);  // each is a 1/2 chance
    EXPECT_EQ(seen.dust > 0, c.dust);
    EXPECT_EQ(seen.sounds, c.sound ? 12 : 0);
  }
}

TEST_F(RetroTV, ImpactSoundVolumeFollowsTheSpeed) {
  gm->IsOutforCrack = true;
  impact(parts[1], 1);
  frames(65);  // the glass crack emitter is gone after its clip and half a second
  ASSERT_EQ(copies("Sound Emitter"), 0);
  impact(parts[1], 10);
  for (auto& go : engine.scene()->objects())
    if (go && go->name == "Sound Emitter") {
      auto* source = go->getComponent<AudioSource>();
      EXPECT_FLOAT_EQ(source->volume, 0.5f);
      EXPECT_GE(source->pitch, 1.f);
      EXPECT_LE(source->pitch, 3.f);
      EXPECT_TRUE(source->isPlaying());
    }
  frames(60 * 3 + 5);
  EXPECT_EQ(copies("Sound Emitter"), 0);
}

TEST_F(RetroTV, PushesWhileStepsAreBelowAproxBounceThenDrag) {
  ASSERT_EQ(tv->AproxBounce, 3);
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    body->setVelocity(vec3(0));
    impact(parts[1], 1);
    const vec3 dv = body->velocity();
    if (step < 3) {
      EXPECT_NEAR(dv.y, 15, 1e-3);
      EXPECT_NEAR(dv.z, 5, 1e-3);
      EXPECT_LE(std::abs(dv.x), 1.f + 1e-4f);
      EXPECT_EQ(body->drag, 0);
    } else {
      EXPECT_NEAR(glm::length(dv), 0, 1e-3);
      EXPECT_EQ(body->drag, 2);
    }
  }
}

TEST_F(RetroTV, LastZonesStopThePushAndZoneTenDeadensTheSurface) {
  struct Case {
    int zone;
    bool pushed, dead;
  } cases[] = {{9, true, false}, {10, false, true}, {11, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    surface->bounciness = 1;
    body->setDrag(0);
    body->setVelocity(vec3(0));
    gm->Xx = c.zone;
    tv->AproxBounce = 100;  // bounces to spare: only the zone decides
    impact(parts[1], 1);
    EXPECT_EQ(glm::length(body->velocity()) > 1, c.pushed);
    EXPECT_EQ(body->drag, c.pushed ? 0.f : 2.f);
    EXPECT_EQ(surface->bounciness == 0, c.dead);
  }
}

TEST_F(RetroTV, PushHeightIsTheWholePartOfEnergyPlusFifteen) {
  for (float energy : {0.f, 0.99f, 1.f}) {
    SCOPED_TRACE(energy);
    gm->energyvalue = energy;
    tv->AproxBounce = 8;
    body->setVelocity(vec3(0));
    impact(parts[1], 1);
    EXPECT_NEAR(body->velocity().y, energy == 1.f ? 16 : 15, 1e-3);
  }
}

TEST_F(RetroTV, DamageTextureMovesEveryThirdHardImpactUntilTheArrayEnds) {
  // Four textures: after hard impacts 1, 4, 7, 10 the entries 1, 1, 2, 3; 13 and later change nothing.
  const int expected[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i + 1);
    impact(parts[1], 6);
    EXPECT_EQ(textureIndex(), expected[i]);
  }
  EXPECT_EQ(tv->hardImpacts(), 16);
  EXPECT_EQ(tv->CurrentTextureIndex, 4);
  EXPECT_EQ(tv->texturechangecounter, 10);

  impact(parts[1], 2);  // soft impacts do not count
  EXPECT_EQ(tv->hardImpacts(), 16);

  // Destruction puts the intact look back on the shared material.
  engine.scene()->destroy(*root);
  frames(1);
  EXPECT_EQ(textureIndex(), 0);
}

TEST_F(RetroTV, HardImpactCracksOrDropsThePartThatTookTheContact) {
  // One listed contact: a 1/2 chance; over a dozen seeds both outcomes come.
  int cracks = 0, drops = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    tv = load<RetroTVBehaviour>(0.5f, [this](RetroTVBehaviour& c) { giveLook(c); });
    impact(parts[1], 1);  // the glass step
    tv->Hited.clear();    // one listed contact from here
    engine.random().setSeed(seed);
    impact(parts[0], 9);
    frames(8);  // the cracked version shows 0.1 s later
    if (cracked->activeSelf()) {
      ++cracks;
      EXPECT_FALSE(parts[0]->getComponent<MeshCollider>()->enabled());
      EXPECT_FALSE(parts[0]->getComponent<MeshRenderer>()->enabled());
      EXPECT_EQ(parts[0]->transform().parent(), &root->transform());
    }
    engine.random().setSeed(seed);
    impact(parts[1], 9);
    if (loose(parts[1])) {
      ++drops;
      EXPECT_TRUE(parts[1]->getComponent<MeshCollider>()->isTrigger());
    }
    EXPECT_TRUE(tv->Hited.empty());
  }
  EXPECT_GT(cracks, 0);
  EXPECT_LT(cracks, 12);
  EXPECT_GT(drops, 0);
  EXPECT_LT(drops, 12);
}

TEST_F(RetroTV, TwoTrialsOnAListOfSeveralContacts) {
  // The first listed part has no cracked version: each trial may drop one listed part.
  int most = 0;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    tv = load<RetroTVBehaviour>(0.5f, [this](RetroTVBehaviour& c) { giveLook(c); });
    impact(parts[1], 1);
    tv->Hited.clear();
    engine.random().setSeed(seed);
    tv->onCollisionEnter(hit(parts[1], 9));
    tv->onCollisionEnter(hit(parts[1], 9));
    tv->onCollisionEnter(hit(parts[1], 9));
    ASSERT_TRUE(untilStep(tv->count));
    const int n = loose(parts[1]);
    most = std::max(most, n);
    // Listed twice and dropped twice, it still has one body.
    EXPECT_LE(parts[1]->getComponents<Rigidbody>().size(), 1u);
    EXPECT_TRUE(tv->Hited.empty());
  }
  EXPECT_EQ(most, 1);
}

// Several different listed parts, none with a cracked version: two trials, each with chance 1/2
// setting loose a listed part drawn at random and taking it off the list. Predicted draw for draw
// from the seed.
TEST_F(RetroTV, TwoTrialsDropDifferentListedPartsDrawnAtRandom) {
  int twoDropped = 0, notFirst = 0;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<GameObject*> listed;
    tv = load<RetroTVBehaviour>(0.5f, [&](RetroTVBehaviour& c) {
      giveLook(c);
      listed = {parts[1], extraPart(c.scene(), "Part 2"), extraPart(c.scene(), "Part 3")};
    });
    impact(parts[1], 1);  // the glass step
    tv->Hited.clear();
    engine.random().setSeed(seed);
    for (GameObject* part : listed) tv->onCollisionEnter(hit(part, 9));
    ASSERT_TRUE(untilStep(tv->count));

    Random r;
    r.setSeed(seed);
    std::vector<GameObject*> left = listed;
    std::set<GameObject*> dropped;
    for (int trial = 0; trial < 2; ++trial) {
      if (r.range(0, 2) != 1) continue;
      const int i = r.range(0, static_cast<int>(left.size()));
      dropped.insert(left[static_cast<size_t>(i)]);
      notFirst += i != 0;
      left.erase(left.begin() + i);
    }
    for (GameObject* part : listed) EXPECT_EQ(loose(part), dropped.count(part) == 1) << part->name;
    twoDropped += dropped.size() == 2;
    EXPECT_TRUE(tv->Hited.empty());
  }
  // The seeds reach both trials dropping, and draws other than the first entry.
  EXPECT_GT(twoDropped, 0);
  EXPECT_GT(notFirst, 0);
}

// When the first listed part has a cracked version, both trials swap that part and drop nothing;
// the swap shows 0.1 s of real time after the step, also while the game is hidden.
TEST_F(RetroTV, TrialsOnAFirstPartWithACrackedVersionSwapItAfterATenthOfARealSecond) {
  int swapped = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    tv = load<RetroTVBehaviour>(0.5f, [this](RetroTVBehaviour& c) { giveLook(c); });
    impact(parts[1], 1);
    tv->Hited.clear();
    engine.setTimeScale(0);
    engine.random().setSeed(seed);
    tv->onCollisionEnter(hit(parts[0], 9));
    tv->onCollisionEnter(hit(parts[1], 9));
    ASSERT_TRUE(untilStep(tv->count));
    Random r;
    r.setSeed(seed);
    const bool first = r.range(0, 2) == 1, second = r.range(0, 2) == 1;
    frames(5);
    EXPECT_FALSE(cracked->activeSelf());
    frames(1);
    EXPECT_EQ(cracked->activeSelf(), first || second);
    EXPECT_FALSE(loose(parts[0]) || loose(parts[1]));
    swapped += cracked->activeSelf();
    engine.setTimeScale(1);
  }
  EXPECT_GT(swapped, 0);
  EXPECT_LT(swapped, 12);
}

TEST_F(RetroTV, RandomDrawsComeInTheOrderOfTheStep) {
  gm->IsOutforCrack = true;
  const uint64_t seed = 77;
  engine.random().setSeed(seed);
  impact(parts[1], 10);

  Random r;
  r.setSeed(seed);
  for (int i = 0; i < 7 * 3; ++i) r.range(-2.f, 2.f);  // glass pieces 0 to 6, x y z each
  const bool drop = r.range(0, 2) == 1;                // the one listed part
  const bool spark = r.range(0, 2) == 1;
  const bool dust = r.range(0, 2) == 1;
  r.range(0, 2);  // the impact sound's clip
  const float pitch = r.range(1.f, 3.f);
  const float pushX = r.range(-1.f, 1.f);

  EXPECT_EQ(loose(parts[1]), drop);
  EXPECT_EQ(copies("Spark"), spark ? 1 : 0);
  EXPECT_EQ(copies("Dust"), dust ? 1 : 0);
  bool found = false;
  for (auto& go : engine.scene()->objects())
    if (go && go->name == "Sound Emitter") {
      if (auto* s = go->getComponent<AudioSource>(); s->clip != gm->GlassCrackClip) {
        EXPECT_FLOAT_EQ(s->pitch, pitch);
        found = true;
      }
    }
  EXPECT_TRUE(found);
  EXPECT_NEAR(body->velocity().x, pushX, 1e-5);
}

// Each loose piece gets an impulse of twice a draw in -2..2 per axis, drawn x, y, z, piece by
// piece: read back as the physics was given them.
TEST_F(RetroTV, GlassPiecesFlyOffWithTwiceTheirDrawsOnEachAxis) {
  TempDir dir{"tr_glass"};
  const std::string tracePath = (dir / "trace.jsonl").string();
  ASSERT_TRUE(engine.trace().open(tracePath));
  const uint64_t seed = 31;
  engine.random().setSeed(seed);
  impact(parts[1], 0);
  ASSERT_TRUE(engine.trace().close());

  std::vector<vec3> given;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["ev"] == "impulse" && j["object"] == "Glass Parts" && j["kind"] == "linear")
      given.push_back({j["v"][0].get<float>(), j["v"][1].get<float>(), j["v"][2].get<float>()});
  }
  Random r;
  r.setSeed(seed);
  ASSERT_EQ(given.size(), 7u) << "pieces 0 to 6 at the first step";
  for (size_t i = 0; i < given.size(); ++i) {
    const float x = r.range(-2.f, 2.f), y = r.range(-2.f, 2.f), z = r.range(-2.f, 2.f);
    EXPECT_LT(glm::length(given[i] - 2.f * vec3(x, y, z)), 1e-4f)
        << "glass piece " << i << ": twice its three draws";
  }
}

TEST_F(RetroTV, RestDetectionBetweenTwoTenthsAndHalfAUnitPerSecond) {
  body->setVelocity({0, 0, 0.3f});
  frames(3);
  EXPECT_EQ(surface->bounciness, 1);  // not live yet: nothing happens

  gm->IsOutforCrack = true;
  body->setVelocity({0, 0, 0.6f});
  frames(3);
  EXPECT_EQ(surface->bounciness, 1);

  body->setVelocity({0, 0, 0.3f});
  frames(3);
  EXPECT_EQ(surface->bounciness, 0);
  EXPECT_EQ(surface->dynamicFriction, 0);
  EXPECT_EQ(surface->staticFriction, 0);
  EXPECT_FALSE(tv->IsFinished);

  gm->Xx = 3;
  body->setVelocity({0, 0, 0.2f});
  frames(1);
  EXPECT_TRUE(tv->IsFinished);
  frames(62);  // the finish waits 1 s of real time, then offers the reward, once
  EXPECT_EQ(gm->Rewardvalue, 30);
  gm->Xx = 5;
  body->setVelocity(vec3(0));
  frames(120);
  EXPECT_EQ(gm->Rewardvalue, 30);
}

// Either side of each bound: above half a unit a second the object still bounces on; at or
// below it the surface goes dead; at two tenths or less the level finishes, once.
TEST_F(RetroTV, RestSpeedsEitherSideOfTheirBounds) {
  struct Case {
    float speed;
    bool dead, finished;
  };
  gm->IsOutforCrack = true;
  for (const Case& c :
       {Case{0.55f, false, false}, Case{0.51f, false, false}, Case{0.49f, true, false},
        Case{0.35f, true, false}, Case{0.21f, true, false}, Case{0.19f, true, true}}) {
    surface->bounciness = 1;
    surface->dynamicFriction = surface->staticFriction = 0.5f;
    body->setVelocity({0, 0, c.speed});
    frames(1);
    EXPECT_EQ(surface->bounciness == 0, c.dead)
        << "at " << c.speed << " m/s: the surface goes dead at 0.5 m/s or less";
    EXPECT_EQ(tv->IsFinished, c.finished)
        << "at " << c.speed << " m/s: the object is at rest at 0.2 m/s or less";
  }
}

TEST_F(RetroTV, ZoneTriggersReportToTheController) {
  tv->onTriggerEnter(*zone->getComponent<BoxCollider>());
  EXPECT_EQ(gm->Xx, 4);
  GameObject* other = engine.scene()->createObject("7");
  other->addComponent<BoxCollider>()->trigger = true;
  tv->onTriggerEnter(*other->getComponent<BoxCollider>());
  EXPECT_EQ(gm->Xx, 4);  // not tagged "Xx"
}

}  // namespace
}  // namespace tr::test
