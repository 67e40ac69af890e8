#pragma once
// The two wave fill drivers: UI_Wave1_Custom draws its edge band in a colour, UI_Wave2_Custom
// with a texture.

#include "effects/wave_fill_driver.h"

namespace tr {

class UI_Wave1_Custom final : public WaveFillDriver<UI_Wave1_Custom> {
 public:
  enum class Direction : int32_t { UP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

  vec4 Tintcolor{1, 1, 1, 1};
  float Height = 0.02f;          // wave height, fractions of the image, 0..1
  float WaveSpeed = 5.6f;        // wave phase per second
  float WaveRange = 11.4f;       // waves across the image
  float FillAmount = 0.655f;     // fill level, 0..1
  float LearpRange = 0.01f;      // softness of the fill edge
  Direction WaveDirection = Direction::UP;
  vec4 EdgeColor{0, 0, 1, 1};
  float EdgeWidth = 0.43f;       // edge band, as a share of the wave height and more
  float EdgePower = 3.35f;       // falloff of the edge band
  float ImageOpacity = 1;        // 0..1

  static constexpr FloatProperty<UI_Wave1_Custom> kProperties[] = {
      {&UI_Wave1_Custom::Height, "Height", "_Height", {0, 1}},
      {&UI_Wave1_Custom::WaveSpeed, "WaveSpeed", "_Speed", kOpenRange},
      {&UI_Wave1_Custom::WaveRange, "WaveRange", "_Range", kOpenRange},
      {&UI_Wave1_Custom::FillAmount, "FillAmount", "_FillAmount", {0, 1}},
      {&UI_Wave1_Custom::LearpRange, "LearpRange", "_Lerp", kOpenRange},
      {&UI_Wave1_Custom::EdgeWidth, "EdgeWidth", "_EdgeWidth", kOpenRange},
      {&UI_Wave1_Custom::EdgePower, "EdgePower", "_EdgePower", kOpenRange},
  };
};

class UI_Wave2_Custom final : public WaveFillDriver<UI_Wave2_Custom> {
 public:
  enum class Direction : int32_t { UP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

  vec4 Tintcolor{1, 1, 1, 1};
  float Height = 0.02f;          // wave height, fractions of the image, 0..2
  float WaveSpeed = 5.6f;        // wave phase per second
  float WaveRange = 11.4f;       // waves across the image
  float FillAmount = 0.546f;     // fill level, 0..1
  float LearpRange = 0.01f;      // softness of the fill edge
  Direction WaveDirection = Direction::UP;
  Ref<Texture> EdgeColor;        // edge band texture; scene data owns it; empty: none
  float EdgeWidth = 0.43f;
  float EdgePower = 3.35f;
  float ImageOpacity = 1;        // 0..1

  static constexpr FloatProperty<UI_Wave2_Custom> kProperties[] = {
      {&UI_Wave2_Custom::Height, "Height", "_Height", {0, 2}},
      {&UI_Wave2_Custom::WaveSpeed, "WaveSpeed", "_Speed", kOpenRange},
      {&UI_Wave2_Custom::WaveRange, "WaveRange", "_Range", kOpenRange},
      {&UI_Wave2_Custom::FillAmount, "FillAmount", "_FillAmount", {0, 1}},
      {&UI_Wave2_Custom::LearpRange, "LearpRange", "_Lerp", kOpenRange},
      {&UI_Wave2_Custom::EdgeWidth, "EdgeWidth", "_EdgeWidth", kOpenRange},
      {&UI_Wave2_Custom::EdgePower, "EdgePower", "_EdgePower", kOpenRange},
  };
};

}  // namespace tr
