#pragma once
// The safe: as heavy-handed as the barrel, but it throws up dust from medium impacts and its push
// lifts it twice as high.

#include "throwables/weighty_throwable.h"

namespace tr {

class TijoriBehaviour final : public WeightyThrowable<TijoriBehaviour> {
 public:
  static constexpr float kPushUp = 30;
  static constexpr bool kDustOnlyWhenHard = false;
};

}  // namespace tr
