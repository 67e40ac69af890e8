#pragma once
// One coin of the payout. A visible coin flies into the pouch and is credited on arrival; the
// others are credited at once without showing. Either way the balance label shows the store.

#include "platform/core/component.h"

namespace tr {

class CoinCollection final : public Behaviour<CoinCollection> {
 public:
  bool doAnimation = false;  // set on the coins that fly visibly

  void start() override;

 private:
  void Arrive();
};

}  // namespace tr
