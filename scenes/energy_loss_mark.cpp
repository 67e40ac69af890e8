#include "scenes/energy_loss_mark.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/ui_rect.h"

namespace tr {

namespace {
constexpr float kShown = 0.01f;  // alpha above which the flash still shows
}

void EnergyLossMark::lateUpdate() {
  Image* overlay = Overlay.get();
  Image* mark = getComponent<Image>();
  UIRect* rect = getComponent<UIRect>();
  if (!overlay || !mark || !rect) return;
  const float fill = std::clamp(overlay->fillAmount, 0.f, 1.f);
  const float alpha = overlay->alpha();
  if (last_ < 0) last_ = from_ = fill;
  // A drop starts a span at the fill before it, unless a span still shows above that.
  if (fill < last_ && !(flashed_ && from_ > last_)) {
    from_ = last_;
    flashed_ = false;
  }
  from_ = std::max(from_, fill);  // a gain covers what it wins back
  // The flash rises a frame or two after the drop; once it has shown and faded, the span goes.
  if (alpha > kShown) {
    flashed_ = true;
  } else if (flashed_) {
    from_ = fill;
    flashed_ = false;
  }
  last_ = fill;

  rect->pivot = {0, 0.5f};
  transform().setLocalPosition(vec3(BarLeft + fill * BarWidth, transform().localPosition().y, 0));
  rect->size.x = (from_ - fill) * BarWidth;
  mark->color = vec4(vec3(overlay->color), alpha);
  mark->setEnabled(from_ > fill && alpha > kShown);
}

}  // namespace tr
