#pragma once
// One coin of the payout. A visible coin flies into the pouch and is credited on arrival; the
// others are credited at once without showing. Either way the balance label shows the store.
//
// Coins are pooled by the payout (GameManager): instead of being destroyed after its work, a
// coin is hidden (deactivated) and goes back to the pool, and the payout resets it when it takes
// it again. A coin's first use starts with its start(); a later one in its first update after
// being taken, since start() runs only once.

#include "platform/core/component.h"

namespace tr {

class CoinCollection final : public Behaviour<CoinCollection> {
 public:
  bool doAnimation = false;  // set on the coins that fly visibly

  void start() override;
  void update() override;
  // The payout took this coin from the pool, before activating it.
  void Taken();

 private:
  void Launch();
  void Arrive();
  bool started_ = false;
  bool launchDue_ = false;  // taken again from the pool: launch in the next update
  double hideAt_ = -1;      // scaled time at which a landed coin goes back to the pool
};

}  // namespace tr
