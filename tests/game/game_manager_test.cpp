// Level set-up, stored progress and the publisher SDK's callbacks.

#include <algorithm>
#include <limits>
#include <set>

#include "platform/core/settings.h"
#include "platform/device/publisher_sdk.h"
#include "tests/game/game_fixture.h"

namespace tr::test {
namespace {

using GameManagerSetUp = GameFixture;

// Nothing is stored, so the values come from the defaults. The default kind is 1, not 0, which is
// why the second pair of objects is expected.
TEST_F(GameManagerSetUp, EmptyStoreGivesLevelOneHundredCoinsAndKindOne) {
  load();
  GameManager& gm = *level.gm;
  EXPECT_EQ(gm.TxtLevel->text(), "Level 1");
  EXPECT_EQ(gm.TxtCoin->text(), "100");
  // An assertion rather than an expectation, because the lines below dereference both objects.
  ASSERT_TRUE(gm.DuplicateObject && gm.MainObject);
  EXPECT_EQ(gm.DuplicateObject->name, "Held 1");
  EXPECT_EQ(gm.MainObject->name, "Thrown 1");
  // The held copy shows under the hold point; the thrown copy waits there, inactive.
  EXPECT_TRUE(gm.DuplicateObject->activeInHierarchy());
  // This looks at the thrown copy's own flag, while the held copy is checked through its parents
  // as well, since it must really be visible.
  EXPECT_FALSE(gm.MainObject->activeSelf());
  EXPECT_EQ(gm.MainObject->transform().parent(), gm.ThrowableParent.get());
  EXPECT_EQ(gm.DuplicateObject->transform().localPosition(), vec3(0, 0.1f, 0.2f));
  // The camera is given the thrown copy during set-up, while that copy is still inactive, so the
  // target is in place before any throw.
  EXPECT_EQ(level.follow->ThrowableObject.get(), &gm.MainObject->transform());
}

TEST_F(GameManagerSetUp, StoredLevelAndKindAreUsed) {
  // The store is filled before the load because set-up reads it then. Kind 0 differs from the
  // default of 1, so a stored kind that was ignored would show.
  engine.settings().setInt("Level", 12);
  engine.settings().setInt("Object Type", 0);
  engine.settings().setInt("Coins", 2345);
  load();
  EXPECT_EQ(level.gm->TxtLevel->text(), "Level 12");
  EXPECT_EQ(level.gm->TxtCoin->text(), "2345");
  EXPECT_EQ(level.gm->MainObject->name, "Thrown 0");
}

TEST_F(GameManagerSetUp, StoredKindOutsideTheKindsFallsBackToKindOneAndSaysSo) {
  // With two kinds, 2 is the first number past the end, -1 lies below the start and the largest
  // integer is far outside.
  for (int stored : {2, -1, std::numeric_limits<int>::max()}) {
    engine.settings().setInt("Object Type", stored);
    load();
    EXPECT_EQ(level.gm->MainObject->name, "Thrown 1") << stored;
    EXPECT_TRUE(engine.log().contains("Stored \"Object Type\" " + std::to_string(stored) +
                                      " is not a kind (0 to 1): using kind 1"));
    // The store is left as found: nothing is lost or rewritten behind the player's back.
    EXPECT_EQ(engine.settings().getInt("Object Type", 1), stored);
  }
}

TEST_F(GameManagerSetUp, CoinsAddOneAndStopAtTheLargestInteger) {
  load();
  GameManager& gm = *level.gm;
  gm.SetCoins();
  // No balance was stored, so the first coin is added to the default of 100 and the sum is written
  // to the store.
  EXPECT_EQ(engine.settings().getInt("Coins", 0), 101);
  EXPECT_EQ(gm.GetCoins(), 101);
  // Starting one below the limit, the first call reaches it and the second must stay there; a
  // plain addition would overflow a signed int, which is undefined behaviour.
  engine.settings().setInt("Coins", std::numeric_limits<int>::max() - 1);
  gm.SetCoins();
  gm.SetCoins();
  EXPECT_EQ(gm.GetCoins(), std::numeric_limits<int>::max());
  EXPECT_EQ(GameManager::addOneCapped(std::numeric_limits<int>::max()),
            std::numeric_limits<int>::max());
  // The cap works at the top only: a negative count is still raised by one.
  EXPECT_EQ(GameManager::addOneCapped(-1), 0);
}

TEST_F(GameManagerSetUp, ProgressIsReadFromTheStoreAtEachAccess) {
  load();
  GameManager& gm = *level.gm;
  // Written straight to the store after set-up, so a level number the controller had kept from the
  // load would be out of date here.
  engine.settings().setInt("Level", 7);
  EXPECT_EQ(gm.Level(), 7);
  // With an argument these calls write to the store; without one, Level reads from it.
  gm.Level(8);
  gm.ObjType(0);
  EXPECT_EQ(engine.settings().getInt("Level", 0), 8);
  EXPECT_EQ(engine.settings().getInt("Object Type", 1), 0);
}

TEST_F(GameManagerSetUp, LandMaterialIsDrawnFromTheList) {
  std::vector<Material*> mats;
  load([&](Scene& s, Level& l) {
    GameObject* land = s.createObject("Land");
    l.gm->LandMeshRenderer = land->addComponent<MeshRenderer>();
    for (const char* n : {"a", "b", "c"}) {
      mats.push_back(&s.assets().create<Material>(n));
      l.gm->LandMaterials.push_back(mats.back());
    }
  });
  // The level's set-up has already drawn one.
  std::set<Material*> seen{level.gm->LandMeshRenderer->material.get()};
  // The first draw must already be one of the three, which also rules out an empty material.
  EXPECT_EQ(std::count(mats.begin(), mats.end(), *seen.begin()), 1);
  // If draws are even and independent, the chance that 60 of them miss a given one of three
  // materials is (2/3)^60, about 3 in 100 billion, so a failure here is hardly ever bad luck.
  for (int i = 0; i < 60; ++i) {
    level.gm->SetLandMaterial();
    seen.insert(level.gm->LandMeshRenderer->material.get());
  }
  EXPECT_EQ(seen, std::set<Material*>(mats.begin(), mats.end()));
}

TEST_F(GameManagerSetUp, NoLandMaterialsLeavesTheGroundAlone) {
  // The renderer is set but the list stays empty, so there is nothing to draw from and the call
  // must leave the material unset.
  load([](Scene& s, Level& l) {
    l.gm->LandMeshRenderer = s.createObject("Land")->addComponent<MeshRenderer>();
  });
  level.gm->SetLandMaterial();
  EXPECT_FALSE(level.gm->LandMeshRenderer->material);
}

using PublisherSdkCallbacks = GameFixture;

TEST_F(PublisherSdkCallbacks, FirstLoadInitialisesThenActivates) {
  load();
  PublisherSdk& sdk = engine.service<PublisherSdk>();
  // Initialisation is not finished when the load returns; these frames let its callback arrive,
  // and the activation follows from that.
  frames(2);
  EXPECT_TRUE(sdk.isInitialized());
  EXPECT_EQ(sdk.activationCount(), 1);
}

TEST_F(PublisherSdkCallbacks, AlreadyInitialisedOnReloadActivatesWithoutInitialising) {
  load();
  frames(2);
  PublisherSdk& sdk = engine.service<PublisherSdk>();
  // Fixes the starting count, so the 2 after the reload stands for exactly one more activation.
  ASSERT_EQ(sdk.activationCount(), 1);
  engine.loadScene(0);
  engine.runFrame(kFrame);
  EXPECT_FALSE(sdk.initPending());
  EXPECT_EQ(sdk.activationCount(), 2);
  // Further frames would bring out a late callback from a second initialisation as a third
  // activation.
  frames(3);
  EXPECT_EQ(sdk.activationCount(), 2);
}

TEST_F(PublisherSdkCallbacks, FailedInitialisationIsLoggedAndTheGameGoesOn) {
  // Set before the load, because the load starts the initialisation.
  engine.service<PublisherSdk>().failInitialization = true;
  load();
  frames(2);
  EXPECT_TRUE(engine.log().contains("Failed to Initialize the Facebook SDK"));
  EXPECT_EQ(engine.service<PublisherSdk>().activationCount(), 0);
  // Set-up does not depend on the SDK: the objects to throw exist even though it failed.
  EXPECT_TRUE(level.gm->MainObject);
}

TEST_F(PublisherSdkCallbacks, ResumeActivatesOnlyOnceInitialised) {
  load();
  PublisherSdk& sdk = engine.service<PublisherSdk>();
  engine.setApplicationPaused(true);
  // This resume comes while initialisation is still pending, so it must not activate; the first
  // activation comes from the callback a few lines on.
  engine.setApplicationPaused(false);
  EXPECT_EQ(sdk.activationCount(), 0);  // still initialising
  frames(2);
  // Pausing alone adds nothing; the count goes from 1 to 2 only on the resume that follows.
  engine.setApplicationPaused(true);
  EXPECT_EQ(sdk.activationCount(), 1);
  engine.setApplicationPaused(false);
  EXPECT_EQ(sdk.activationCount(), 2);
}

// The SDK is initialised once, by the first level's controller; its callback must reach the
// controller of whichever level is current.
TEST_F(PublisherSdkCallbacks, HidingTheGameStopsScaledTimeOnEveryLevel) {
  load();
  frames(2);
  PublisherSdk& sdk = engine.service<PublisherSdk>();
  for (int levelNo = 1; levelNo <= 3; ++levelNo) {
    SCOPED_TRACE("level " + std::to_string(levelNo));
    // False means hidden and stops scaled time; true means shown and sets the scale back to 1.
    sdk.simulateHideOrShow(false);
    EXPECT_EQ(engine.time().timeScale, 0.f);
    sdk.simulateHideOrShow(true);
    EXPECT_EQ(engine.time().timeScale, 1.f);
    // The reload ends each pass, so the second and third passes run with controllers that found
    // the SDK already initialised. A callback tied to the first controller would fail there.
    engine.loadScene(0);
    engine.runFrame(kFrame);
  }
}

}  // namespace
}  // namespace tr::test
