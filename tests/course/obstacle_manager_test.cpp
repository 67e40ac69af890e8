// The gates: what each kind does on contact, once or every time.

#include "platform/anim/animator.h"
#include "platform/core/random.h"
#include "tests/course/course_fixture.h"

namespace tr::test {
namespace {

// Extends the course scene with a gate sound and an untagged collider that must not set gates off.
// Tests build gates with gate() and call onTriggerEnter themselves, so the moment of each contact
// is exact.
class Gates : public CourseFixture {
 protected:
  void SetUp() override {
    CourseFixture::SetUp();
    load([this](Scene& s) {
      clip = &s.assets().create<AudioClip>("gate");
      clip->samples.assign(22050, 0.f);
      GameObject* other = s.createObject("Thrown");
      other->tag = "Untagged";
      stranger = other->addComponent<BoxCollider>();
    });
  }
  // Builds a complete gate in the running scene. The tag selects its behaviour, except that the
  // name \"Run End\" takes precedence; the effect is a signed amount of energy. Successive gates
  // stand 10 units apart.
  ObstacleManager* gate(const std::string& tag, float effect = 0, std::string name = "Gate") {
    GameObject* go = engine.scene()->createObject(std::move(name));
    go->tag = tag;
    // Far from the runner, so only the contacts a test makes reach the gate.
    go->transform().setPosition({100.f + 10.f * static_cast<float>(made++), 50, 0});
    auto* box = go->addComponent<BoxCollider>();
    box->setTrigger(true);
    go->addComponent<AudioSource>()->clip = clip;
    auto* g = go->addComponent<ObstacleManager>();
    g->effectvalue = effect;
    return g;
  }
  int made = 0;
  AudioClip* clip = nullptr;
  Collider* stranger = nullptr;
};

TEST_F(Gates, EnergyIsClampedAtBothEnds) {
  struct Case {
    const char* tag;
    float start, effect, end;
  };
  // The sign of the effect, not the tag, sets the direction: the last case raises 0.4 to 0.5 under
  // \"Obstacle 2\". The first two would reach 1.2 and -0.2 and are held at 1 and 0.
  for (Case c : {Case{"Obstacle 1", 0.9f, 0.3f, 1.f}, Case{"Obstacle 2", 0.1f, -0.3f, 0.f},
                 Case{"Obstacle 1", 0.2f, 0.15f, 0.35f}, Case{"Obstacle 2", 0.5f, -0.2f, 0.3f},
                 Case{"Obstacle 2", 0.4f, 0.1f, 0.5f}}) {
    gm->energyvalue = c.start;
    gate(c.tag, c.effect)->onTriggerEnter(*player);
    EXPECT_NEAR(gm->energyvalue, c.end, 1e-6f) << c.start << " " << c.effect;
    // Both fade images take the new level at contact, while the bar needs time to get there.
    EXPECT_NEAR(gm->EnergyFadeRed->fillAmount, c.end, 1e-6f);
    EXPECT_NEAR(gm->EnergyFadeBlack->fillAmount, c.end, 1e-6f);
    seconds(0.35f);
    EXPECT_NEAR(gm->EnergyBar->fillAmount, c.end, 1e-5f);
  }
}

TEST_F(Gates, EnergyGateFiresOnceShrinksFlashesBuzzesAndGoes) {
  for (const char* tag : {"Obstacle 1", "Obstacle 2"}) {
    pulses.clear();
    gm->energyvalue = 0.5f;
    ObstacleManager* g = gate(tag, 0);  // no change, yet every effect runs
    // The reference turns empty once the object is destroyed, so it can still be tested at the
    // end, when a plain pointer would dangle.
    Ref<GameObject> go(g->gameObject());
    auto* sound = go->getComponent<AudioSource>();
    const bool up = std::string(tag) == "Obstacle 1";
    // A gate flashes one image only, red for \"Obstacle 1\" and black for \"Obstacle 2\"; the
    // other must stay transparent.
    Image& flashed = up ? *gm->EnergyFadeRed : *gm->EnergyFadeBlack;
    Image& other = up ? *gm->EnergyFadeBlack : *gm->EnergyFadeRed;
    g->onTriggerEnter(*player);
    EXPECT_TRUE(g->IsTrigered);
    EXPECT_FALSE(go->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_GE(sound->pitch, 0.7f);
    EXPECT_LE(sound->pitch, 1.5f);
    EXPECT_TRUE((up ? gm->EnergyUpParticle : gm->EnergyDownParticle)->isPlaying());
    EXPECT_EQ(pulses, (std::vector<int64_t>{20}));
    seconds(0.2f);
    EXPECT_GT(flashed.alpha(), 0.9f);  // flashed up
    EXPECT_EQ(other.alpha(), 0.f);
    // Spent: a second contact changes nothing.
    gm->energyvalue = 0.25f;
    g->onTriggerEnter(*player);
    EXPECT_EQ(gm->energyvalue, 0.25f);
    seconds(0.2f);
    EXPECT_NEAR(go->transform().localScale().x, 0.f, 1e-5f);
    seconds(0.95f);
    EXPECT_NEAR(flashed.alpha(), 0.f, 1e-4f);
    // Still a single pulse, although the gate was entered twice.
    EXPECT_EQ(pulses.size(), 1u);
    // The waits add up to 2.85 s here, when the gate still exists, and to 3.05 s after the next
    // one, when it must be gone.
    seconds(1.5f);
    EXPECT_TRUE(go) << tag << " gate gone before 3 s";
    seconds(0.2f);
    EXPECT_FALSE(go) << tag << " gate still there 3 s after the contact";
  }
}

// The pitch is the shared generator's next draw over 0.7 to 1.5, both ends in reach.
TEST_F(Gates, AnEnergyGatesPitchIsADrawFromSevenTenthsToOneAndAHalf) {
  for (uint64_t seed : {3u, 17u, 99u}) {
    engine.random().setSeed(seed);
    ObstacleManager* g = gate("Obstacle 1");
    g->onTriggerEnter(*player);
    // A second generator with the same seed yields the same first draw. This works because nothing
    // draws between the seeding and the contact, and no frame runs in between.
    Random r;
    r.setSeed(seed);
    EXPECT_FLOAT_EQ(g->getComponent<AudioSource>()->pitch, r.range(0.7f, 1.5f))
        << "seed " << seed << ": the pitch is the draw, not another one or another range";
  }
}

TEST_F(Gates, BlockingGatesKnockBackAtEveryEntry) {
  for (const char* tag : {"Obstacle 3", "Obstacle 4"}) {
    pulses.clear();
    // The effect is not zero, so the energy check below would notice if a blocking gate applied
    // it.
    ObstacleManager* g = gate(tag, 0.5f);
    auto* sound = g->getComponent<AudioSource>();
    const float energy = gm->energyvalue;
    for (int entry = 0; entry < 3; ++entry) {
      // Set again for each entry, so the false that follows can only come from that entry.
      gm->CanRun = true;
      g->onTriggerEnter(*player);
      EXPECT_FALSE(gm->CanRun) << tag << " entry " << entry;
      EXPECT_TRUE(PlayerMovement::Instance->isIntrupted);
      EXPECT_TRUE(sound->isPlaying());
      EXPECT_EQ(sound->pitch, 0.5f);
      // Long enough for the delayed second pulse to arrive before the next entry.
      seconds(1.1f);
    }
    // Unlike an energy gate, a blocking gate is never spent and keeps its collider, which is what
    // lets it act again.
    EXPECT_FALSE(g->IsTrigered);
    EXPECT_EQ(gm->energyvalue, energy);
    EXPECT_TRUE(g->gameObject().getComponent<BoxCollider>()->enabled());
    // Two 10 ms pulses an entry.
    EXPECT_EQ(pulses, (std::vector<int64_t>(6, 10)));
  }
}

TEST_F(Gates, TwoPulsesOfAKnockBackAreATenthOfAScaledSecondApart) {
  ObstacleManager* g = gate("Obstacle 3");
  g->onTriggerEnter(*player);
  EXPECT_EQ(pulses.size(), 1u);
  // Time stops right after the first pulse. A delay counted in real time would run out during the
  // half second that follows and show a second pulse.
  engine.setTimeScale(0);
  seconds(0.5f);
  EXPECT_EQ(pulses.size(), 1u);
  engine.setTimeScale(1);
  seconds(0.12f);
  EXPECT_EQ(pulses.size(), 2u);
}

TEST_F(Gates, RunEndFiresOnceWhateverItsTag) {
  // The tag would make this a blocking gate, so the checks show that the name decides first.
  ObstacleManager* g = gate("Obstacle 3", 0, "Run End");
  g->onTriggerEnter(*player);
  EXPECT_TRUE(gm->RunEnd);
  EXPECT_TRUE(g->IsTrigered);
  EXPECT_TRUE(pulses.empty());  // the run end neither buzzes nor knocks back
  // Cleared by hand so that a second firing would show.
  gm->RunEnd = false;
  g->onTriggerEnter(*player);
  EXPECT_FALSE(gm->RunEnd);
}

TEST_F(Gates, OnlyThePlayerFiresAGateAndOnlyTaggedGatesAct) {
  ObstacleManager* up = gate("Obstacle 1", 0.3f);
  up->onTriggerEnter(*stranger);
  EXPECT_FALSE(up->IsTrigered);
  EXPECT_EQ(gm->energyvalue, 0.5f);
  // The right collider is not enough: with a tag that selects no behaviour the energy stays at 0.5
  // instead of rising to 0.8.
  ObstacleManager* plain = gate("Untagged", 0.3f);
  plain->onTriggerEnter(*player);
  EXPECT_FALSE(plain->IsTrigered);
  EXPECT_EQ(gm->energyvalue, 0.5f);
  EXPECT_TRUE(gm->CanRun == false && !gm->RunEnd);
  EXPECT_TRUE(pulses.empty());
}

TEST_F(Gates, WithTimeStoppedASpentGateStillShrinksButTheBarWaits) {
  ObstacleManager* g = gate("Obstacle 1", 0.3f);
  engine.setTimeScale(0);
  g->onTriggerEnter(*player);
  seconds(0.5f);
  // The shrink runs on unscaled time, while the bar and the flash follow scaled time and wait for
  // it to resume.
  EXPECT_NEAR(g->transform().localScale().x, 0.f, 1e-5f);
  EXPECT_NEAR(gm->EnergyBar->fillAmount, 1.f, 1e-6f);  // the bar's scene value, untouched yet
  EXPECT_EQ(gm->EnergyFadeRed->alpha(), 0.f);
  engine.setTimeScale(1);
  seconds(0.35f);
  // Once time runs again the bar reaches the level set at contact, 0.5 + 0.3 = 0.8.
  EXPECT_NEAR(gm->EnergyBar->fillAmount, 0.8f, 1e-5f);
}

TEST_F(Gates, IdleAnimationStartsWithinASecondOnlyWhenSet) {
  auto& idle = engine.scene()->assets().create<AnimationClip>("idle");
  idle.length = 1;
  ObstacleManager* animated = gate("Obstacle 3");
  auto* player3 = animated->gameObject().addComponent<AnimationPlayer>();
  // Automatic play is off, so if the animation plays, the gate started it.
  player3->playAutomatically = false;
  player3->clip = idle;
  animated->ThisAnimation = player3;
  ObstacleManager* still = gate("Obstacle 4");
  frames(1);
  // A gate without an animation must get through its first frame with the reference empty.
  EXPECT_FALSE(still->ThisAnimation);
  // The start may be delayed by up to a second, so the wait runs slightly past that.
  seconds(1.05f);
  EXPECT_TRUE(player3->isPlaying());
}

}  // namespace
}  // namespace tr::test
