#pragma once
// The two wave fill drivers: UI_Wave1_Custom draws its edge band in a colour, UI_Wave2_Custom
// with a texture. Their fields are WaveFillDriver's.

#include "effects/wave_fill_driver.h"

namespace tr {

struct Wave1Limits {
  static constexpr float kHeightMax = 1.f, kFillAmount = 0.655f;
};
struct Wave2Limits {
  static constexpr float kHeightMax = 2.f, kFillAmount = 0.546f;
};

// Wave height 0..1, filled to 0.655, an opaque blue edge.
class UI_Wave1_Custom final : public WaveFillDriver<UI_Wave1_Custom, vec4, Wave1Limits> {
 public:
  UI_Wave1_Custom() { EdgeColor = vec4(0, 0, 1, 1); }
};

// Wave height 0..2, filled to 0.546, no edge texture until scene data gives one.
class UI_Wave2_Custom final : public WaveFillDriver<UI_Wave2_Custom, Ref<Texture>, Wave2Limits> {};

}  // namespace tr
