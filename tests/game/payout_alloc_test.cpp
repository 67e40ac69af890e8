// The coin payout takes its coins from a pool, so its frames touch the heap the same for 10 coins
// as for 1000; with the flights' tweens kept in place and the pouch bursts kept copies, that is
// nothing at all once the pool has its coins.
// This binary counts allocations (tests/support/counting_allocator), so it stands alone.

#include <gtest/gtest.h>

#include <string>

#include "game/coin_collection.h"
#include "game/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/render/particle_system.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/game_flow_fixture.h"

namespace tr::test {
namespace {

using heap::allocations;
using heap::counting;

// Stands in for the controller as the payout's host, so the test can end a payout before its
// reload and pay again into the same pool.
class Host final : public Behaviour<Host> {};

class PayoutAlloc : public GameFlowFixture {
 protected:
  GameManager* gm = nullptr;

  void SetUp() override {
    GameFlowFixture::SetUp();
    load([this](Scene& s) { build(s); });
  }
  int coins() { return engine.settings().getInt("Coins", 100); }

  // Pays `total` coins and counts the heap allocations from the frame after the press until
  // every flying coin has landed, lingered and gone back to the pool (2.2 s; ten flying coins
  // are the most for these totals). The payout then ends before its reload.
  long payout(int total) {
    Host* host = engine.scene()->createObject("Payout")->addComponent<Host>();
    gm->TxtReward->setText(std::to_string(total));
    const int before = coins();
    pulses.clear();
    pulses.reserve(64);
    host->startRoutine(gm->GenerateCoinOnFinish());
    engine.runFrame(kFrame);
    allocations = 0;
    counting = true;
    seconds(2.2f);
    counting = false;
    host->gameObject().setActive(false);
    EXPECT_EQ(coins() - before, total);
    EXPECT_EQ(gm->TxtCoin->text(), std::to_string(coins()));
    EXPECT_EQ(pulses.size(), 10u) << "ten coins fly and land";
    return allocations;
  }

 private:
  void build(Scene& s) {
    GameObject* root = s.createObject("Game Manager");
    gm = root->addComponent<GameManager>();
    gm->TxtCoin = s.createObject("Coins")->addComponent<Text>();
    gm->TxtReward = s.createObject("Reward")->addComponent<Text>();
    GameObject* coin = s.createTemplate("Coin");
    coin->addComponent<CoinCollection>();
    AudioSource* ring = coin->addComponent<AudioSource>();
    ring->clip = s.assets().create<AudioClip>("Coin Sound");
    ring->clip->samples.assign(2205, 0.f);
    gm->CoinPrefab = coin;
    gm->CoinIcon = s.createObject("Coin Icon")->transform();
    gm->CoinTarget = s.createObject("Coin Target")->transform();
    gm->CoinTarget->setPosition({100, 900, 0});
    gm->CoinPauch = s.createObject("Pouch")->transform();
    gm->CoinPouchParticle = s.createTemplate("Pouch Burst")->addComponent<ParticleSystem>();
  }
};

// 10, 100 and 1000 coins all fly ten: once the pool has its coins, every coin beyond those ten
// costs the heap nothing, whether the pool's coins are on their first use or a later one.
TEST_F(PayoutAlloc, TheHeapDoesNotGrowWithTheNumberOfCoins) {
  const long first = payout(1000);  // makes the pool: each coin's first use
  payout(1000);  // each coin's second use: the scene's lists reach their working size
  const long ten = payout(10);
  const long hundred = payout(100);
  const long thousand = payout(1000);
  std::printf(
      "allocations after the press: first 1000 coins %ld; then 10 coins %ld, "
      "100 coins %ld, 1000 coins %ld\n",
      first, ten, hundred, thousand);
  EXPECT_EQ(hundred, ten);
  EXPECT_EQ(thousand, ten);
  EXPECT_EQ(ten, 0) << "flying coins, their tweens and the pouch bursts";
}

}  // namespace
}  // namespace tr::test
