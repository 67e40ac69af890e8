#pragma once
// The energy bar's loss flash, drawn where the energy went. The gates drop the loss overlay's
// fill to the new energy at once and flash its alpha, so drawn as it stands the flash would
// light the part that is kept. The overlay stays undrawn and drives this mark instead: it covers
// the bar from the new energy up to the energy before the loss (the top of a run of losses while
// the flash still shows), in the overlay's colour and alpha.

#include "platform/core/component.h"
#include "platform/ui/image.h"

namespace tr {

class EnergyLossMark final : public Behaviour<EnergyLossMark> {
 public:
  Ref<Image> Overlay;  // the loss overlay the gates drive; its Image is left disabled
  float BarWidth = 0;  // reference pixels of a full bar, from its left edge at BarLeft
  float BarLeft = 0;

  void lateUpdate() override;

 private:
  float last_ = -1;       // the overlay's fill at the last frame
  float from_ = 0;        // the top of the span being flashed
  bool flashed_ = false;  // the overlay's flash has shown since the span began
};

}  // namespace tr
