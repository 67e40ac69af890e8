// Zones, the level finish and the payout through the real frame loop: the zone tone and label,
// zones that lower the multiplier, progress stored before the payout, the reward arithmetic, the
// coins that fly, the balance, the reload, and a level that finishes before any zone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio_manager.h"
#include "game/coin_collection.h"
#include "game/game_manager.h"
#include "game/reward_tracker.h"
#include "game/vibration.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/device/vibration_device.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"
#include "tests/support/game_flow_fixture.h"

namespace tr::test {
namespace {

// A host for the finish routine, standing in for the thrown object's component.
class Host final : public Behaviour<Host> {};

class Reward : public GameFlowFixture {
 protected:
  GameManager* gm = nullptr;
  Host* host = nullptr;
  std::vector<GameObject*> zones;  // zones[n] is zone n
  AudioSource* tone = nullptr;
  AudioSource* music = nullptr;
  Transform* coinIcon = nullptr;
  std::vector<Ref<Texture>> emojis;
  int loads = 0;
  int trackerValue = 5;  // what the tracker's clip reports, 0.2 s into the sweep

  void SetUp() override {
    GameFlowFixture::SetUp();
    load([this](Scene& s) { build(s); });  // scene 0: the payout's reload builds it again
  }
  int coins() { return engine.settings().getInt("Coins", 100); }

  void enter(int zone) { gm->SetXx(zones[static_cast<size_t>(zone)]->transform()); }
  // Rest: the finish routine on the host, then the offer.
  void finish() {
    host->startRoutine(gm->OnFinishLevel());
    seconds(1.05f);
  }
  std::vector<int> flyingCoins() const {
    std::vector<int> out;
    for (int i = 0; i < coinIcon->childCount(); ++i)
      if (coinIcon->child(i)->gameObject().getComponent<CoinCollection>()->doAnimation)
        out.push_back(i + 1);
    return out;
  }

 private:
  void build(Scene& s) {
    ++loads;
    zones.assign(1, nullptr);
    emojis.clear();
    GameObject* root = s.createObject("Game Manager");
    gm = root->addComponent<GameManager>();
    host = s.createObject("Thrown")->addComponent<Host>();
    for (int kind = 0; kind < 4; ++kind)
      gm->ThrowableObject.push_back(
          ObjectPair{{s.createTemplate("Held"), s.createTemplate("Thrown")}});

    for (int n = 1; n <= 10; ++n) {
      GameObject* zone = s.createObject(std::to_string(n));
      zone->tag = "Xx";
      zone->transform().setLocalPosition({0, 0, 40.f + 4.f * static_cast<float>(n)});
      zone->addComponent<BoxCollider>()->trigger = true;
      zones.push_back(zone);
      emojis.push_back(s.assets().create<Texture>("Emoji " + std::to_string(n)));
    }
    gm->Emojis = emojis;

    auto label = [&](const char* name) { return s.createObject(name)->addComponent<Text>(); };
    gm->TxtXx = label("Multiplier");
    tone = gm->TxtXx->gameObject().addComponent<AudioSource>();
    tone->clip = s.assets().create<AudioClip>("Zone Tone");
    tone->clip->samples.assign(22050, 0.f);
    gm->TxtXxChild = label("Multiplier Pop");
    gm->TxtCoin = label("Coins");
    gm->EnergyPanel = s.createObject("Energy Panel");

    GameObject* panel = s.createObject("Finish Panel");
    gm->FinishPanel = panel;
    gm->TxtReward = s.createObject("Reward", &panel->transform())->addComponent<Text>();
    gm->EmojiIMage = s.createObject("Emoji", &panel->transform())->addComponent<Image>();
    gm->BtnGetReward = s.createObject("Get Reward", &panel->transform())->addComponent<Button>();
    GameObject* decline = s.createObject("No Thanks", &panel->transform());
    gm->BtnNothanks = decline->addComponent<Button>();
    decline->setActive(false);
    Ref<GameManager> manager(gm);
    gm->BtnGetReward->onClick.push_back([manager] { manager->OnGetRewardXClick(); });
    gm->BtnNothanks->onClick.push_back([manager] { manager->OnNoThanksClick(); });

    // The tracker sweeps 2, then trackerValue, then 2 again, looping.
    GameObject* tracker = s.createObject("Tracker", &panel->transform());
    tracker->addComponent<RewardTracker>();
    auto* player = tracker->addComponent<AnimationPlayer>();
    AnimationClip& sweep = s.assets().create<AnimationClip>("Sweep");
    sweep.length = 0.6f;
    auto report = [](int xx) {
      return [xx](GameObject& go) { go.getComponent<RewardTracker>()->RewardXx(xx); };
    };
    sweep.events = {{0.1f, report(2)}, {0.2f, report(trackerValue)}, {0.4f, report(2)}};
    player->clip = sweep;
    gm->RewardTrackerAnimation = player;
    panel->setActive(false);

    GameObject* coin = s.createTemplate("Coin");
    coin->addComponent<CoinCollection>();
    AudioSource* coinSound = coin->addComponent<AudioSource>();
    coinSound->clip = s.assets().create<AudioClip>("Coin Sound");
    coinSound->clip->samples.assign(22050, 0.f);
    gm->CoinPrefab = coin;
    coinIcon = &s.createObject("Coin Icon")->transform();
    gm->CoinIcon = *coinIcon;
    gm->CoinTarget = s.createObject("Coin Target")->transform();
    gm->CoinTarget->setPosition({100, 900, 0});
    gm->CoinPauch = s.createObject("Pouch")->transform();
    gm->CoinPouchParticle = s.createTemplate("Pouch Burst")->addComponent<ParticleSystem>();

    GameObject* musicHolder = s.createObject("Music");
    musicHolder->addComponent<AudioManager>();
    music = musicHolder->addComponent<AudioSource>();
    music->volume = 1;
  }
};

TEST_F(Reward, ZoneToneLabelAndSink) {
  struct Case {
    int zone;
    float pitch;
  } cases[] = {{1, 0.6f}, {10, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Transform& zone = zones[static_cast<size_t>(c.zone)]->transform();
    const float y = zone.localPosition().y;
    enter(c.zone);
    EXPECT_EQ(gm->Xx, c.zone);
    EXPECT_TRUE(tone->isPlaying());
    EXPECT_FLOAT_EQ(tone->pitch, c.pitch);
    EXPECT_EQ(gm->TxtXx->text(), std::to_string(c.zone) + "x");
    EXPECT_EQ(gm->TxtXxChild->text(), gm->TxtXx->text());
    // Reacts once: its collider is off from now on.
    EXPECT_FALSE(zone.gameObject().getComponent<BoxCollider>()->enabled());

    seconds(0.25f);
    EXPECT_GT(gm->TxtXxChild->transform().localScale().x, 1.5f);
    EXPECT_LT(gm->TxtXxChild->alpha(), 1.f);
    seconds(0.3f);  // the pop is over: ready for the next zone
    EXPECT_FLOAT_EQ(gm->TxtXxChild->transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(gm->TxtXxChild->alpha(), 1);

    // The sink is on real time: it goes on while the game is hidden, evenly over 3 s.
    engine.setTimeScale(0);
    seconds(0.95f);
    EXPECT_NEAR(zone.localPosition().y, y - 2.5f, 0.1f) << "halfway down 1.5 s after the entry";
    seconds(1.65f);
    engine.setTimeScale(1);
    EXPECT_NEAR(zone.localPosition().y, y - 5, 1e-4);
  }
}

TEST_F(Reward, LaterZoneLowersTheMultiplierAndTheFinishShowsItsEmojiAndReward) {
  enter(6);
  enter(5);
  EXPECT_EQ(gm->Xx, 5);
  finish();
  EXPECT_TRUE(gm->FinishPanel->activeSelf());
  EXPECT_FALSE(gm->EnergyPanel->activeSelf());
  EXPECT_FALSE(gm->TxtXx->gameObject().activeSelf());
  EXPECT_EQ(gm->Rewardvalue, 50);
  EXPECT_EQ(gm->TxtReward->text(), "50");
  EXPECT_EQ(gm->EmojiIMage->sprite, emojis[4]);
  EXPECT_TRUE(gm->EmojiIMage->gameObject().activeSelf());
  EXPECT_FALSE(gm->BtnNothanks->gameObject().activeSelf());
  seconds(2);
  EXPECT_TRUE(gm->BtnNothanks->gameObject().activeSelf());
}

// The won level goes into the store whole: at the end of every frame (what the frame hands to
// the writer) the progress is the level before with its balance, or the next level with its
// plain reward from the moment the panel shows (leaving there keeps both), and the chosen reward
// from the press on, never a level with part of a reward; the label still counts up.
struct WonLevelCase {
  const char* name;
  bool getReward;
  int coinsAfterPress;  // 100 before, zone 7: 70 plain, 350 at the tracker's 5
};

class WonLevel : public Reward, public ::testing::WithParamInterface<WonLevelCase> {};

TEST_P(WonLevel, IsStoredWholeWithItsReward) {
  enter(7);
  auto stored = [&] {
    return std::pair(engine.settings().getInt("Level", 1), engine.settings().getInt("Coins", 100));
  };
  host->startRoutine(gm->OnFinishLevel());
  int frame = 0;
  for (; frame < 120 && !gm->FinishPanel->activeSelf(); ++frame) {
    EXPECT_EQ(stored(), std::pair(1, 100)) << "before the panel, frame " << frame;
    frames(1);
  }
  ASSERT_TRUE(gm->FinishPanel->activeSelf());
  EXPECT_EQ(stored(), std::pair(2, 170)) << "the panel shows the won level, stored whole";
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
  EXPECT_EQ(gm->TxtCoin->text(), "100") << "the label waits for the coins";
  // Get Reward while the tracker reports its 5; No Thanks once it shows, 2 s in.
  seconds(GetParam().getReward ? 0.2f : 2.05f);
  EXPECT_EQ(stored(), std::pair(2, 170));
  (GetParam().getReward ? gm->BtnGetReward : gm->BtnNothanks)->click();
  std::vector<std::string> labels;
  for (frame = 0; frame < 60 * 3 && loads == 1; ++frame) {
    frames(1);
    EXPECT_EQ(stored(), std::pair(2, GetParam().coinsAfterPress)) << "frame " << frame;
    if (labels.empty() || labels.back() != gm->TxtCoin->text())
      labels.push_back(gm->TxtCoin->text());
  }
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 2);
  // Counted up on screen, to the stored balance.
  ASSERT_GE(labels.size(), 5u);
  EXPECT_EQ(labels.back(), std::to_string(GetParam().coinsAfterPress));
  for (size_t i = 1; i < labels.size(); ++i)
    EXPECT_LT(std::stoi(labels[i - 1]), std::stoi(labels[i]));
}

INSTANTIATE_TEST_SUITE_P(Reward, WonLevel,
                         ::testing::Values(WonLevelCase{"NoThanks", false, 170},
                                           WonLevelCase{"GetRewardAtFive", true, 450}),
                         [](const ::testing::TestParamInfo<WonLevelCase>& c) {
                           return std::string(c.param.name);
                         });

TEST_F(Reward, KindsComeInTurnFromAFreshInstall) {
  // A fresh install starts at kind 1; with four kinds: 1, 2, 3, 0, 1.
  for (int expected : {2, 3, 0, 1}) {
    host->startRoutine(gm->OnFinishLevel());
    seconds(1.05f);
    EXPECT_EQ(engine.settings().getInt("Object Type", 1), expected) << "stored with the panel";
    gm->OnNoThanksClick();
    EXPECT_EQ(engine.settings().getInt("Object Type", 1), expected);
    // The next level is the reloaded scene's: its own controller finishes it.
    const int loadsBefore = loads;
    for (int frame = 0; frame < 600 && loads == loadsBefore; ++frame) frames(1);
    ASSERT_GT(loads, loadsBefore) << "the payout reloads the scene";
  }
  EXPECT_EQ(engine.settings().getInt("Level", 1), 5);
}

TEST_F(Reward, NoThanksOnZoneSevenCreditsSeventyWithTenFlying) {
  enter(7);
  finish();
  seconds(2);
  gm->BtnNothanks->click();
  EXPECT_TRUE(gm->IsLevelComplete);
  EXPECT_FALSE(gm->BtnGetReward->interactable);
  EXPECT_FALSE(gm->BtnNothanks->interactable);
  EXPECT_FALSE(gm->RewardTrackerAnimation->isPlaying());
  gm->BtnGetReward->click();  // inert now: no second payout
  seconds(0.3f);
  // The whole reward is stored; before the first flight lands the label has counted only the
  // unseen coins.
  EXPECT_EQ(coins(), 170);
  EXPECT_GT(std::stoi(gm->TxtCoin->text()), 100);
  EXPECT_LT(std::stoi(gm->TxtCoin->text()), 170);
  seconds(0.25f);
  ASSERT_EQ(coinIcon->childCount(), 70);
  EXPECT_EQ(flyingCoins(), (std::vector<int>{1, 8, 15, 22, 29, 36, 43, 50, 57, 64}));
  for (int i = 0; i < 70; ++i) {
    GameObject& coin = coinIcon->child(i)->gameObject();
    if (coin.getComponent<CoinCollection>()->doAnimation) continue;
    EXPECT_TRUE(coin.getComponent<AudioSource>()->mute);
    EXPECT_EQ(coin.transform().localScale(), vec3(0));
  }
  seconds(0.6f);
  EXPECT_EQ(coins(), 170);
  EXPECT_EQ(gm->TxtCoin->text(), "170");
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), 10), 10);
  // The coin loop ended 0.5 s after the press; the music fades to 0 over 2 s from there
  // (the default ease, out-quad: a quarter left halfway).
  seconds(0.35f);
  EXPECT_NEAR(music->volume, 0.25f, 0.03f);
  const int before = loads;
  seconds(0.9f);
  EXPECT_LT(music->volume, 0.01f);
  EXPECT_EQ(loads, before) << "the reload comes 2 s after the coin loop, not sooner";
  seconds(0.15f);
  EXPECT_EQ(loads, before + 1);
  EXPECT_EQ(coins(), 170);
}

// From rest to the reload every wait is on real time, and so is the coins' flight: with the
// game hidden by the SDK the level still finishes and pays; only the music's fade waits.
TEST_F(Reward, TheFinishAndPayoutRunOnRealTimeWhileTheGameIsHidden) {
  enter(2);
  engine.setTimeScale(0);
  host->startRoutine(gm->OnFinishLevel());
  seconds(0.95f);
  EXPECT_FALSE(gm->FinishPanel->activeSelf());
  seconds(0.1f);
  EXPECT_TRUE(gm->FinishPanel->activeSelf());
  seconds(1.85f);
  EXPECT_FALSE(gm->BtnNothanks->gameObject().activeSelf());
  seconds(0.15f);
  ASSERT_TRUE(gm->BtnNothanks->gameObject().activeSelf());
  gm->BtnNothanks->click();  // 20 coins: 10 fly, one every 0.05 s
  const int before = loads;
  seconds(1.1f);
  EXPECT_EQ(gm->TxtCoin->text(), "120") << "flights land on real time";
  EXPECT_EQ(music->volume, 1.f) << "the music's fade is on scaled time";
  seconds(1.35f);
  EXPECT_EQ(loads, before);
  seconds(0.1f);
  EXPECT_EQ(loads, before + 1);
}

// A visible coin flies to the target in 0.5 s of real time with the back-in ease, then buzzes,
// credits one coin, shows it, sounds, bursts in the pouch, and goes 1 s later with its burst.
TEST_F(Reward, AVisibleCoinsFlightAndArrival) {
  gm->TxtReward->setText("1");
  engine.setTimeScale(0);  // the flight is on real time
  gm->OnNoThanksClick();
  ASSERT_EQ(coinIcon->childCount(), 1);
  GameObject& coin = coinIcon->child(0)->gameObject();
  Ref<GameObject> coinRef(&coin);
  const vec3 from = coin.transform().position(), to = gm->CoinTarget->position();
  auto progress = [&] {
    const vec3 way = to - from;
    return glm::dot(coin.transform().position() - from, way) / glm::dot(way, way);
  };
  pulses.clear();
  seconds(0.25f);
  // Halfway in time, back-in is still behind the start: 0.5^2 x (2.70158 x 0.5 - 1.70158).
  EXPECT_NEAR(progress(), -0.0877f, 0.02f);
  seconds(0.2f);
  EXPECT_TRUE(pulses.empty());
  EXPECT_EQ(coins(), 101);  // stored at the press; the label counts it at the arrival
  EXPECT_NE(gm->TxtCoin->text(), "101");
  EXPECT_FALSE(coin.getComponent<AudioSource>()->isPlaying());
  EXPECT_EQ(gm->CoinPauch->childCount(), 0);
  seconds(0.07f);
  EXPECT_EQ(pulses, (std::vector<int64_t>{10}));
  EXPECT_EQ(coins(), 101);
  EXPECT_EQ(gm->TxtCoin->text(), "101");
  EXPECT_TRUE(coin.getComponent<AudioSource>()->isPlaying());
  ASSERT_EQ(gm->CoinPauch->childCount(), 1);
  Ref<GameObject> burst(&gm->CoinPauch->child(0)->gameObject());
  EXPECT_TRUE(burst->getComponent<ParticleSystem>());
  EXPECT_LT(glm::length(coin.transform().position() - to), 1e-3f);
  engine.setTimeScale(1);
  seconds(0.9f);
  EXPECT_TRUE(coinRef && coinRef->activeSelf() && burst);
  seconds(0.15f);
  // The coin goes back to the payout's pool, hidden; its burst is gone.
  ASSERT_TRUE(coinRef);
  EXPECT_FALSE(coinRef->activeSelf());
  EXPECT_FALSE(burst);
  EXPECT_EQ(coins(), 101);
}

TEST_F(Reward, GetRewardMultipliesByTheTrackerAtThePress) {
  enter(3);
  finish();
  EXPECT_TRUE(gm->RewardTrackerAnimation->isPlaying());  // it plays by itself with the panel
  seconds(0.2f);  // between the sweep's reports at 0.2 s and 0.4 s
  ASSERT_EQ(gm->RewardXx, trackerValue);
  gm->BtnGetReward->click();
  EXPECT_EQ(gm->TxtReward->text(), "150");
  seconds(0.55f);
  EXPECT_EQ(flyingCoins().size(), 10u);
  seconds(0.6f);
  EXPECT_EQ(coins(), 250);
}

TEST_F(Reward, GetRewardBeforeTheTrackerReportsCreditsNothingAndStillReloads) {
  enter(3);
  host->startRoutine(gm->OnFinishLevel());
  seconds(1.03f);  // the panel has just shown; the tracker's first report is 0.1 s in
  ASSERT_TRUE(gm->FinishPanel->activeSelf());
  ASSERT_EQ(gm->RewardXx, 0);
  gm->BtnGetReward->click();
  EXPECT_EQ(gm->TxtReward->text(), "0");
  const int before = loads;
  seconds(2.1f);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(loads, before + 1);
}

TEST_F(Reward, RestBeforeAnyZoneShowsNoEmojiPaysNothingAndFinishes) {
  ASSERT_EQ(gm->Xx, 0);
  finish();
  EXPECT_TRUE(gm->FinishPanel->activeSelf());
  EXPECT_FALSE(gm->EmojiIMage->gameObject().activeSelf());
  EXPECT_EQ(gm->TxtReward->text(), "0");
  seconds(2);
  gm->BtnNothanks->click();
  EXPECT_EQ(engine.settings().getInt("Level", 1), 2);
  const int before = loads;
  seconds(2.1f);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(loads, before + 1);
}

TEST_F(Reward, VisibleCoinPattern) {
  struct Case {
    int total, flying;
  } cases[] = {{1, 1}, {5, 5}, {19, 19}, {20, 10}, {25, 13}, {39, 13}, {150, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    engine.loadScene(0);
    engine.runFrame(kFrame);
    const int start = coins();
    gm->TxtReward->setText(std::to_string(c.total));
    gm->OnNoThanksClick();
    seconds(0.05f * static_cast<float>(c.flying) + 0.05f);
    EXPECT_EQ(static_cast<int>(flyingCoins().size()), c.flying);
    EXPECT_EQ(coinIcon->childCount(), c.total);
    seconds(0.6f);
    EXPECT_EQ(coins() - start, c.total);  // every coin credits one, visible or not
  }
}

TEST_F(Reward, FlyingCoinsLeaveOneEveryTwentiethOfASecond) {
  gm->TxtReward->setText("5");
  gm->OnNoThanksClick();
  std::vector<int> created;
  for (int f = 0; f < 20; ++f) {
    int taken = 0;  // the coins are pooled at the press; the payout takes them one by one
    for (int i = 0; i < coinIcon->childCount(); ++i)
      taken += coinIcon->child(i)->gameObject().activeSelf() ? 1 : 0;
    created.push_back(taken);
    engine.runFrame(kFrame);
  }
  // One at the press, then one each 3 frames (0.05 s of real time).
  EXPECT_EQ(created.front(), 1);
  EXPECT_EQ(created[2], 1);
  EXPECT_EQ(created[3], 2);
  EXPECT_EQ(created[12], 5);
}

// The payout's coins come from a pool: a second payout takes the first one's coins again, reset
// to the template's look and sound, so a coin that went unseen last time can fly and ring now.
TEST_F(Reward, ASecondPayoutTakesThePooledCoinsAgainReset) {
  gm->TxtReward->setText("20");  // coins 1, 3, 5, ... fly; 2, 4, 6, ... are unseen
  host->startRoutine(gm->GenerateCoinOnFinish());
  seconds(2.2f);                        // every coin has done its work and gone back
  host->gameObject().setActive(false);  // ends this payout before its reload
  ASSERT_EQ(coinIcon->childCount(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(coinIcon->child(i)->gameObject().activeSelf()) << i;
  const int start = coins();

  gm->TxtReward->setText("10");  // every coin flies
  pulses.clear();
  gm->OnNoThanksClick();
  seconds(0.5f);
  EXPECT_EQ(coinIcon->childCount(), 20) << "no new coins";
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    GameObject& coin = coinIcon->child(i)->gameObject();
    EXPECT_TRUE(coin.activeSelf());
    EXPECT_TRUE(coin.getComponent<CoinCollection>()->doAnimation);
    EXPECT_FALSE(coin.getComponent<AudioSource>()->mute);
    EXPECT_EQ(coin.transform().localScale(), vec3(1));
  }
  seconds(0.1f);
  EXPECT_TRUE(coinIcon->child(1)->gameObject().getComponent<AudioSource>()->isPlaying())
      << "an unseen coin of the first payout rings in the second";
  seconds(0.5f);
  EXPECT_EQ(coins() - start, 10);
  EXPECT_EQ(gm->TxtCoin->text(), std::to_string(coins()));
  EXPECT_EQ(pulses.size(), 10u);
}

TEST_F(Reward, ZoneNotNamedByANumberIsReportedAndIgnored) {
  enter(4);
  GameObject* odd = engine.scene()->createObject("Zone Four");
  odd->tag = "Xx";
  odd->addComponent<BoxCollider>()->trigger = true;
  gm->SetXx(odd->transform());
  EXPECT_EQ(gm->Xx, 4);
  EXPECT_TRUE(
      engine.log().contains("Multiplier zone \"Zone Four\" is not named by a number: ignored"));
}

}  // namespace
}  // namespace tr::test
