// How the computer case, the barrel and the safe differ from the television: what they ignore,
// what a contact during the wait leaves, their parts, particles, pushes, spent pushes and textures.

#include "throwables/barrel_behaviour.h"
#include "throwables/cpu_behaviour.h"
#include "throwables/retro_tv_behaviour.h"
#include "throwables/tijori_behaviour.h"

#include "tests/throwables/throwable_fixture.h"

namespace tr::test {
namespace {

using Kinds = ThrowableFixture;

// A contact with an object tagged "Object Parts" is dropped before it can start the wait or enter
// the list. The one whose object merely has that name is accepted, so the tag decides and the name
// does not.
TEST_F(Kinds, ComputerCaseIgnoresObjectPartsByTagAndListsEachPartOnce) {
  CPUBehaviour* cpu =
      load<CPUBehaviour>(0.5f, [this](CPUBehaviour& c) { c.physicsmaterial = surface; });
  EXPECT_TRUE(engine.log().contains("Called"));
  EXPECT_EQ(textureIndex(), -1);  // no texture is touched

  GameObject* tagged = engine.scene()->createObject("Bolt");
  tagged->tag = "Object Parts";
  cpu->onCollisionEnter(hit(parts[0], 1, tagged));
  EXPECT_FALSE(cpu->impactPending());
  EXPECT_TRUE(cpu->Hited.empty());

  GameObject* named = engine.scene()->createObject("Object Parts");
  cpu->onCollisionEnter(hit(parts[0], 1, named));  // only the tag counts
  EXPECT_TRUE(cpu->impactPending());
  cpu->onCollisionEnter(hit(parts[0], 1));
  cpu->onCollisionEnter(hit(parts[1], 1));
  // Three contacts were accepted: parts[0], parts[0] again, then parts[1]. The repeat is logged
  // instead of listed, which gives one log entry and two listed parts.
  EXPECT_EQ(engine.log().count("Already In"), 1u);
  EXPECT_EQ(cpu->Hited.size(), 2u);
  ASSERT_TRUE(untilStep(cpu->count));
  EXPECT_EQ(cpu->count, 1);
  // Emptied after every step, soft ones too.
  EXPECT_TRUE(cpu->Hited.empty());
}

// Two parts are listed for each step, so half means at most one may come loose. Sixteen seeds vary
// the draws, and the highest count seen is kept for the check after the loop.
TEST_F(Kinds, ComputerCaseShedsAtMostHalfItsListedParts) {
  int mostOfTwo = 0;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    CPUBehaviour* cpu = load<CPUBehaviour>(0.5f);
    // Seeded after the load, so draws made while the scene is built cannot shift those of the
    // impacts.
    engine.random().setSeed(seed);
    // A soft impact (5 is not above 5) sheds nothing, whatever the draws.
    cpu->onCollisionEnter(hit(parts[0], 5));
    cpu->onCollisionEnter(hit(parts[1], 5));
    ASSERT_TRUE(untilStep(cpu->count));
    EXPECT_FALSE(loose(parts[0]) || loose(parts[1])) << "seed " << seed;
    // The soft step emptied the list, so the same two parts can be listed again and the hard step
    // starts from exactly two entries.
    cpu->onCollisionEnter(hit(parts[0], 9));
    cpu->onCollisionEnter(hit(parts[1], 9));
    ASSERT_TRUE(untilStep(cpu->count));
    const int shed = loose(parts[0]) + loose(parts[1]);
    EXPECT_LE(shed, 1);
    mostOfTwo = std::max(mostOfTwo, shed);
    // No cracked version for the case: the part itself goes.
    EXPECT_FALSE(cracked->activeSelf());
    if (loose(parts[0])) {
      EXPECT_TRUE(parts[0]->getComponent<MeshCollider>()->isTrigger());
    }
  }
  // The bound inside the loop would also hold if nothing ever came loose; this shows that at least
  // one seed does shed a part.
  EXPECT_EQ(mostOfTwo, 1);
}

TEST_F(Kinds, BarrelAndSafeDropContactsDuringTheWait) {
  BarrelBehaviour* barrel =
      load<BarrelBehaviour>(0.5f, [this](BarrelBehaviour& c) { giveLook(c); });
  barrel->onCollisionEnter(hit(parts[0], 9));
  // Three frames are 0.05 s, half of the 0.1 s wait, so the second contact lands while the first
  // is still pending.
  frames(3);
  barrel->onCollisionEnter(hit(parts[1], 9));
  ASSERT_TRUE(untilStep(barrel->count));
  // Twenty frames are a third of a second, over three times the wait. Had the second contact
  // started a routine of its own, the counter would read 2 by now.
  frames(20);
  EXPECT_EQ(barrel->count, 1);
  EXPECT_FALSE(loose(parts[0]) || loose(parts[1]));
  EXPECT_FALSE(loose(glass[0]));

  TijoriBehaviour* safe = load<TijoriBehaviour>(0.5f, [this](TijoriBehaviour& c) { giveLook(c); });
  safe->onCollisionEnter(hit(parts[0], 9));
  frames(3);
  safe->onCollisionEnter(hit(parts[1], 9));
  ASSERT_TRUE(untilStep(safe->count));
  frames(20);
  EXPECT_EQ(safe->count, 1);
}

// Push and spent-push rules of each kind, at energy 0.5 (AproxBounce 3) and at full energy.
struct PushCase {
  // Picks the branch in loadKind, where any text other than "cpu" or "barrel" loads the safe. It
  // also becomes the test's name, for which GoogleTest accepts only letters, digits and
  // underscores, without repeats.
  const char* kind;
  // Velocity the body has after one push from rest: `up` and `forward` at energy 0.5, `upAtFull`
  // at energy 1. The barrel, for example, goes from 15 to 16.
  float up, upAtFull, forward;
  float spentDrag;  // -1: the drag stays as it was
};

class KindPush : public ThrowableFixture, public ::testing::WithParamInterface<PushCase> {
 protected:
  // Loads the kind; returns its impact counter.
  int* loadKind(float energy) {
    // Copied into a std::string so that == compares the text and not the addresses of two
    // literals.
    const std::string kind = GetParam().kind;
    if (kind == "cpu")
      return &load<CPUBehaviour>(energy, [this](CPUBehaviour& c) {
                c.physicsmaterial = surface;
              })->count;
    if (kind == "barrel")
      return &load<BarrelBehaviour>(energy, [this](BarrelBehaviour& c) { giveLook(c); })->count;
    return &load<TijoriBehaviour>(energy, [this](TijoriBehaviour& c) { giveLook(c); })->count;
  }
  // Reaches the object through its Throwable base, so one helper serves all three kinds. A failed
  // ASSERT_TRUE here leaves only this helper; the calling test goes on.
  void impact(int* count, float speed) {
    engine.scene()->find("Thrown")->getComponent<Throwable>()->onCollisionEnter(
        hit(parts[1], speed));
    ASSERT_TRUE(untilStep(*count));
  }
};

TEST_P(KindPush, PushesThenSpendsThem) {
  const PushCase& c = GetParam();
  int* count = loadKind(0.5f);
  // A drag that no kind sets itself, so "left alone" (0.7) can be told from the 1 that the barrel
  // and the safe set once their pushes are spent.
  body->setDrag(0.7f);
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    // Starting from rest makes the velocity read after the step the push alone, not the sum of
    // several.
    body->setVelocity(vec3(0));
    impact(count, 1);
    const vec3 v = body->velocity();
    // Pushes come while the step count is below AproxBounce, 3 here: steps 1 and 2 push, steps 3
    // and 4 do not.
    if (step < 3) {
      EXPECT_NEAR(v.y, c.up, 1e-3);
      EXPECT_NEAR(v.z, c.forward, 1e-3);
      // The sideways part varies from push to push, so only its bound is checked, with a little
      // room for rounding.
      EXPECT_LE(std::abs(v.x), 1.f + 1e-4f);
      EXPECT_FLOAT_EQ(body->drag, 0.7f);
    } else {
      EXPECT_NEAR(glm::length(v), 0, 1e-3);
      EXPECT_FLOAT_EQ(body->drag, c.spentDrag < 0 ? 0.7f : c.spentDrag);
    }
  }

  // The counter belongs to the component just loaded, so the pointer has to be taken again with
  // every load.
  count = loadKind(1.f);
  impact(count, 1);
  EXPECT_NEAR(body->velocity().y, c.upAtFull, 1e-3);

  // Zone 10 ends the pushes and deadens the surface.
  gm->Xx = 10;
  body->setVelocity(vec3(0));
  // This is only the second step, and a second step still pushed at the lower energy, so it is the
  // zone that stops this one.
  impact(count, 1);
  EXPECT_NEAR(glm::length(body->velocity()), 0, 1e-3);
  EXPECT_EQ(surface->bounciness, 0);
  EXPECT_EQ(surface->dynamicFriction, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindPush,
                         ::testing::Values(PushCase{"cpu", 15, 16, 10, -1},
                                           PushCase{"barrel", 15, 16, 7, 1},
                                           PushCase{"safe", 30, 31, 7, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.kind); });

// Speed 4 lies above the sound threshold of 2 but not above the hard one of 5. Dust from the safe
// is a matter of chance, so its total over twelve seeds must be neither 0 nor 12.
TEST_F(Kinds, MediumImpactsGiveTheSafeDustButTheBarrelNothing) {
  int barrelEffects = 0, safeDust = 0, safeSparks = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    BarrelBehaviour* barrel =
        load<BarrelBehaviour>(0.5f, [this](BarrelBehaviour& c) { giveLook(c); });
    // Without this flag no particles appear at any speed, and the zero counts would prove nothing.
    // A load leaves it off, so it is set again each time.
    gm->IsOutforCrack = true;
    engine.random().setSeed(seed);
    // The calls are nested so that one impact is watched for both names. Both add to the same
    // total, which works because C++17 evaluates the right side of += before reading the left.
    barrelEffects += spawned("Spark", [&] {
      barrelEffects += spawned("Dust", [&] {
        barrel->onCollisionEnter(hit(parts[0], 4));
        ASSERT_TRUE(untilStep(barrel->count));
      });
    });

    TijoriBehaviour* safe =
        load<TijoriBehaviour>(0.5f, [this](TijoriBehaviour& c) { giveLook(c); });
    gm->IsOutforCrack = true;
    engine.random().setSeed(seed);
    safeSparks += spawned("Spark", [&] {
      safeDust += spawned("Dust", [&] {
        safe->onCollisionEnter(hit(parts[0], 4));
        ASSERT_TRUE(untilStep(safe->count));
      });
    });
    EXPECT_EQ(copies("Sound Emitter"), 1);  // both play the impact sound above 2
  }
  EXPECT_EQ(barrelEffects, 0);
  EXPECT_EQ(safeSparks, 0);
  EXPECT_GT(safeDust, 0);
  EXPECT_LT(safeDust, 12);
}

TEST_F(Kinds, BarrelAndSafeMoveTheirTextureOnEveryStepEvenSoft) {
  // Texture index after each step. It follows the television's sequence, where steps 1, 4, 7 and
  // 10 choose entries 1, 1, 2 and 3, but here steps at speed 0.5 advance it too.
  const int expected[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3};
  BarrelBehaviour* barrel =
      load<BarrelBehaviour>(0.5f, [this](BarrelBehaviour& c) { giveLook(c); });
  EXPECT_TRUE(engine.log().contains("Called"));
  EXPECT_EQ(textureIndex(), 0);
  for (int i = 0; i < 10; ++i) {
    barrel->onCollisionEnter(hit(parts[0], 0.5f));
    ASSERT_TRUE(untilStep(barrel->count));
    EXPECT_EQ(textureIndex(), expected[i]) << "step " << i + 1;
  }
  engine.scene()->destroy(*root);
  frames(1);
  EXPECT_EQ(textureIndex(), 0);

  TijoriBehaviour* safe = load<TijoriBehaviour>(0.5f, [this](TijoriBehaviour& c) { giveLook(c); });
  // Seven is the first step at which the sequence reaches entry 2.
  for (int i = 0; i < 7; ++i) {
    safe->onCollisionEnter(hit(parts[0], 0.5f));
    ASSERT_TRUE(untilStep(safe->count));
  }
  EXPECT_EQ(textureIndex(), 2);
}

TEST_F(Kinds, EveryKindVibratesOnEachStepAndFinishesAtRest) {
  CPUBehaviour* cpu =
      load<CPUBehaviour>(0.5f, [this](CPUBehaviour& c) { c.physicsmaterial = surface; });
  cpu->onCollisionEnter(hit(parts[0], 1));
  ASSERT_TRUE(untilStep(cpu->count));
  EXPECT_EQ(pulses, (std::vector<int64_t>{20}));
  gm->IsOutforCrack = true;
  // Speed 0.1 is below the 0.2 at which a live object counts as at rest, so it finishes within two
  // frames.
  body->setVelocity({0, 0.1f, 0});
  frames(2);
  EXPECT_TRUE(cpu->IsFinished);
  EXPECT_EQ(surface->bounciness, 0);
}

// What every kind shares: the impact step 0.1 s of real time after the contact, a buzz at each
// step, and no impact sound or particles until the controller says the object is live.
class EveryKind : public ThrowableFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Set by loadKind together with `count`; both point into the same component and are replaced at
  // each load.
  Throwable* thrown = nullptr;
  const int* count = nullptr;

  void loadKind() {
    const std::string kind = GetParam();
    if (kind == "tv") {
      auto* c = load<RetroTVBehaviour>(0.5f, [this](RetroTVBehaviour& k) {
        giveLook(k);
        for (GameObject* piece : glass) k.GlassParts.push_back(piece);
      });
      thrown = c;
      count = &c->count;
    } else if (kind == "cpu") {
      auto* c = load<CPUBehaviour>(0.5f, [this](CPUBehaviour& k) { k.physicsmaterial = surface; });
      thrown = c;
      count = &c->count;
    } else if (kind == "barrel") {
      auto* c = load<BarrelBehaviour>(0.5f, [this](BarrelBehaviour& k) { giveLook(k); });
      thrown = c;
      count = &c->count;
    } else {
      auto* c = load<TijoriBehaviour>(0.5f, [this](TijoriBehaviour& k) { giveLook(k); });
      thrown = c;
      count = &c->count;
    }
  }
  // Counts emitters still in the scene, leaving out those with the glass crack clip: the
  // television's first step makes one under the same object name, even before the object is live.
  int impactSounds() const {
    int n = 0;
    for (auto& go : engine.scene()->objects())
      if (go && !go->destroyed() && go->name == "Sound Emitter")
        if (auto* src = go->getComponent<AudioSource>(); src && src->clip != gm->GlassCrackClip)
          ++n;
    return n;
  }
};

// The 0.1 s wait is six frames of 1/60 s: after five the counter must be unchanged, after the
// sixth it must be one higher. The three speeds show that neither delay nor buzz depends on how
// hard the contact is.
TEST_P(EveryKind, EachImpactStepComesATenthOfARealSecondLaterAndBuzzes) {
  loadKind();
  engine.setTimeScale(0);  // the SDK hides the game: the wait is on real time all the same
  int steps = 0;
  for (float speed : {1.f, 9.f, 0.5f}) {
    SCOPED_TRACE(speed);
    pulses.clear();
    thrown->onCollisionEnter(hit(parts[1], speed));
    frames(5);
    EXPECT_EQ(*count, steps);
    frames(1);
    EXPECT_EQ(*count, ++steps);
    EXPECT_EQ(pulses, (std::vector<int64_t>{20}));
  }
}

TEST_P(EveryKind, NoImpactSoundOrParticlesUntilLive) {
  int sparks = 0, dust = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    loadKind();
    thrown->onCollisionEnter(hit(parts[0], 1));  // the television's glass goes at its first step
    ASSERT_TRUE(untilStep(*count));
    // Seeded only after the first step, so the television's glass draws do not use up part of the
    // sequence.
    engine.random().setSeed(seed);
    ASSERT_FALSE(gm->IsOutforCrack);
    // Compared as a difference, so emitters already present do not matter: a hard impact adds none
    // before the object is live and exactly one after.
    const int before = impactSounds();
    EXPECT_EQ(spawned("Spark",
                      [&] {
                        EXPECT_EQ(spawned("Dust",
                                          [&] {
                                            thrown->onCollisionEnter(hit(parts[0], 9));
                                            ASSERT_TRUE(untilStep(*count));
                                          }),
                                  0);
                      }),
              0);
    EXPECT_EQ(impactSounds(), before);

    gm->IsOutforCrack = true;
    sparks += spawned("Spark", [&] {
      dust += spawned("Dust", [&] {
        thrown->onCollisionEnter(hit(parts[1], 9));
        ASSERT_TRUE(untilStep(*count));
      });
    });
    EXPECT_EQ(impactSounds(), before + 1);
  }
  // Each particle effect is a chance draw, so a single seed may give none; only the totals over
  // eight seeds must be above zero.
  EXPECT_GT(sparks, 0);
  EXPECT_GT(dust, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::Values("tv", "cpu", "barrel", "safe"),
                         [](const auto& testCase) { return std::string(testCase.param); });

// An object that can never come to rest on the field still finishes the level: one that fell
// through the ground at once, one that keeps moving after a minute of flight.
TEST_F(Kinds, AnObjectThatCannotComeToRestStillFinishes) {
  CPUBehaviour* cpu =
      load<CPUBehaviour>(0.5f, [this](CPUBehaviour& c) { c.physicsmaterial = surface; });
  gm->IsOutforCrack = true;
  body->setVelocity({0, -3, 0});
  frames(2);
  EXPECT_FALSE(cpu->IsFinished);  // falling, still above the field
  // One unit further down than the limit below height 5. The body still falls at 3, far too fast
  // to count as resting, so only the depth can finish it.
  root->transform().setPosition({0, 5 - Throwable::kFallenBelow - 1, 0});
  body->setVelocity({0, -3, 0});
  frames(2);
  EXPECT_TRUE(cpu->IsFinished);

  BarrelBehaviour* barrel = load<BarrelBehaviour>(0.5f, [this](BarrelBehaviour& b) {
    b.physicsmaterial = surface;
    giveLook(b);
  });
  gm->IsOutforCrack = true;
  // Stops five frames short of the limit; the ten frames of the second loop then cross it. For a
  // limit of 60 s that means unfinished after 3595 frames and finished by 3605.
  const int before = static_cast<int>(Throwable::kLongestFlight * 60) - 5;
  for (int i = 0; i < before; ++i) {
    // Set anew before every frame, since friction or a collision could otherwise slow the body to
    // resting speed and finish it early.
    body->setVelocity({2, 0, 0});  // rolling on and on
    frames(1);
  }
  EXPECT_FALSE(barrel->IsFinished);
  for (int i = 0; i < 10; ++i) {
    body->setVelocity({2, 0, 0});
    frames(1);
  }
  EXPECT_TRUE(barrel->IsFinished);
}

}  // namespace
}  // namespace tr::test
