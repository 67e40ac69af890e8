/*
 * Fetches the Image beside the driver on each call, to set its tint alpha or give its material,
 * tolerating none.
 */
#include "effects/effect_driver.h"

#include "platform/core/game_object.h"
#include "platform/ui/image.h"

namespace tr {

void EffectDriver::writeImageAlpha(float alpha) const {
  if (Image* image = getComponent<Image>()) image->color.a = alpha;
}

Material* EffectDriver::currentMaterial() const {
  Image* image = getComponent<Image>();
  return image ? &image->materialForRendering() : nullptr;
}

}  // namespace tr
