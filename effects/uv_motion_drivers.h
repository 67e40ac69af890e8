#pragma once
// Drivers of the effects that move, scroll or zoom the image's texture coordinates. Grouped in
// one file: each class is only its fields and its property table.

#include "effects/float_effect_driver.h"

namespace tr {

// Scrolls the picture along a direction.
class AnimatedMovement_Custom final : public FloatEffectDriver<AnimatedMovement_Custom> {
 public:
  float X_1 = 0.268f;        // scroll direction x, -1..1
  float Y_1 = 0.554f;        // scroll direction y, -1..1
  float Speed_1 = 0.239f;    // scroll rate (the shader multiplies by time), -1..1
  float _LerpUV_Fade_1 = 1;  // blend with the unmoved picture, 0..1
  float ImageOpacity = 1;    // 0..1

  static constexpr FloatProperty<AnimatedMovement_Custom> kProperties[] = {
      {&AnimatedMovement_Custom::X_1, "X_1", "AnimatedMouvementUV_X_1", {-1, 1}},
      {&AnimatedMovement_Custom::Y_1, "Y_1", "AnimatedMouvementUV_Y_1", {-1, 1}},
      {&AnimatedMovement_Custom::Speed_1, "Speed_1", "AnimatedMouvementUV_Speed_1", {-1, 1}},
      {&AnimatedMovement_Custom::_LerpUV_Fade_1, "_LerpUV_Fade_1", "_LerpUV_Fade_1", {0, 1}},
  };
};

// Tiles the picture and scrolls the tiles.
class AnimatedOffset_Custom final : public FloatEffectDriver<AnimatedOffset_Custom> {
 public:
  float X = 0.211f;        // scroll direction x, -1..1
  float Y = 0.211f;        // scroll direction y, -1..1
  float ZoomX = 2.205f;    // tiles across, 1..10
  float ZoomY = 2.591f;    // tiles down, 1..10
  float Speed = 0.1f;      // scroll rate, -1..1
  float LerpUVFade = 1;    // blend with the unmoved picture, 0..1
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<AnimatedOffset_Custom> kProperties[] = {
      {&AnimatedOffset_Custom::X, "X", "AnimatedOffsetUV_X_1", {-1, 1}},
      {&AnimatedOffset_Custom::Y, "Y", "AnimatedOffsetUV_Y_1", {-1, 1}},
      {&AnimatedOffset_Custom::ZoomX, "ZoomX", "AnimatedOffsetUV_ZoomX_1", {1, 10}},
      {&AnimatedOffset_Custom::ZoomY, "ZoomY", "AnimatedOffsetUV_ZoomY_1", {1, 10}},
      {&AnimatedOffset_Custom::Speed, "Speed", "AnimatedOffsetUV_Speed_1", {-1, 1}},
      {&AnimatedOffset_Custom::LerpUVFade, "LerpUVFade", "_LerpUV_Fade_1", {0, 1}},
  };
};

// A fixed shift and zoom of the texture coordinates.
class Offset_Custom final : public FloatEffectDriver<Offset_Custom> {
 public:
  float X = 0;             // shift x, in image widths, -1..1
  float Y = 0;             // shift y, in image heights, -1..1
  float ZoomX = 1;         // 0.1..10
  float ZoomY = 1;         // 0.1..10
  float LerpFade = 1;      // blend with the unshifted picture, 0..1
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<Offset_Custom> kProperties[] = {
      {&Offset_Custom::X, "X", "OffsetUV_X_1", {-1, 1}},
      {&Offset_Custom::Y, "Y", "OffsetUV_Y_1", {-1, 1}},
      {&Offset_Custom::ZoomX, "ZoomX", "OffsetUV_ZoomX_1", {0.1f, 10}},
      {&Offset_Custom::ZoomY, "ZoomY", "OffsetUV_ZoomY_1", {0.1f, 10}},
      {&Offset_Custom::LerpFade, "LerpFade", "_LerpUV_Fade_1", {0, 1}},
  };
};

// An endless zoom into a point of the picture.
class InfiniteZoom_Custom final : public FloatEffectDriver<InfiniteZoom_Custom> {
 public:
  float Zoom = 1;          // -1..4
  float X = 0;             // zoom centre x, -1..2
  float Y = 0;             // zoom centre y, -1..2
  float Intensity = 1;     // 0..4
  float Speed = 1;         // zoom cycles per second; no editing bounds
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<InfiniteZoom_Custom> kProperties[] = {
      {&InfiniteZoom_Custom::Zoom,
       "Zoom",
       "AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Zoom_1",
       {-1, 4}},
      {&InfiniteZoom_Custom::X,
       "X",
       "AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosX_1",
       {-1, 2}},
      {&InfiniteZoom_Custom::Y,
       "Y",
       "AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosY_1",
       {-1, 2}},
      {&InfiniteZoom_Custom::Intensity,
       "Intensity",
       "AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Intensity_1",
       {0, 4}},
      {&InfiniteZoom_Custom::Speed, "Speed",
       "AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Speed_1", kOpenRange},
  };
};

// Shakes the picture.
class Shake_Custom final : public FloatEffectDriver<Shake_Custom> {
 public:
  float X = 0;             // horizontal amplitude, image widths, 0..0.05
  float Y = 0.004f;        // vertical amplitude, image heights, 0..0.05
  float IntensityX = 1;    // -3..3
  float IntensityY = 1;    // -3..3
  float Speed = 0.161f;    // -1..1
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<Shake_Custom> kProperties[] = {
      {&Shake_Custom::X, "X", "Offset_X", {0, 0.05f}},
      {&Shake_Custom::Y, "Y", "Offset_Y", {0, 0.05f}},
      {&Shake_Custom::IntensityX, "IntensityX", "Intensity_X", {-3, 3}},
      {&Shake_Custom::IntensityY, "IntensityY", "Intensity_Y", {-3, 3}},
      {&Shake_Custom::Speed, "Speed", "Speed", {-1, 1}},
  };
};

}  // namespace tr
