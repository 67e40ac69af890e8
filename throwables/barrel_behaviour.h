#pragma once
// The barrel: sheds nothing and breaks no glass; a contact counts only when no impact step is
// pending, and every impact step, hard or soft, moves the damage texture on. Below a hard impact
// it shows no particles at all.

#include "throwables/weighty_throwable.h"

namespace tr {

class BarrelBehaviour final : public WeightyThrowable<BarrelBehaviour> {
 public:
  static constexpr float kPushUp = 15;
  static constexpr bool kDustOnlyWhenHard = true;
};

}  // namespace tr
