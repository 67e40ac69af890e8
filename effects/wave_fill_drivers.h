#pragma once
// The two wave fill drivers: UI_Wave1_Custom draws its edge band in a colour, UI_Wave2_Custom
// with a texture. Their fields are WaveFillDriver's.

#include "effects/wave_fill_driver.h"

namespace tr {

// Wave height 0..1, filled to 0.655, an opaque blue edge.
class UI_Wave1_Custom final : public WaveFillDriver<UI_Wave1_Custom, vec4, 1.f, 0.655f> {
 public:
  UI_Wave1_Custom() { EdgeColor = vec4(0, 0, 1, 1); }
};

// Wave height 0..2, filled to 0.546, no edge texture until scene data gives one.
class UI_Wave2_Custom final : public WaveFillDriver<UI_Wave2_Custom, Ref<Texture>, 2.f, 0.546f> {};

}  // namespace tr
