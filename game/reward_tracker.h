#pragma once
// The finish panel's reward tracker: its clip's events report each multiplier it sweeps over.

#include "platform/core/component.h"

namespace tr {

class RewardTracker final : public Behaviour<RewardTracker> {
 public:
  // The multiplier now indicated; the get-reward button pays out at it.
  void RewardXx(int xx);
};

}  // namespace tr
