/*
 * Stores the swept multiplier in the live GameManager for the payout.
 */
#include "game/reward_tracker.h"

#include "game/game_manager.h"

namespace tr {

void RewardTracker::RewardXx(int xx) {
  if (GameManager::Instance) GameManager::Instance->RewardXx = xx;
}

}  // namespace tr
