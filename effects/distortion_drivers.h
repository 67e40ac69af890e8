#pragma once
// Drivers of the effects that bend the picture around a point or along waves. Grouped in one
// file: each class is only its fields and its property table.

#include "effects/float_effect_driver.h"

namespace tr {

// A lens bulge at the image's centre.
class FishEye_Custom final : public FloatEffectDriver<FishEye_Custom> {
 public:
  float FishEyeUVSize1 = 0.185f;  // bulge strength, 0..0.5
  float EffectFade = 1;           // blend with the plain picture, 0..1
  float ImageOpacity = 1;         // 0..1

  static constexpr FloatProperty<FishEye_Custom> kProperties[] = {
      {&FishEye_Custom::FishEyeUVSize1, "FishEyeUVSize1", "FishEyeUV_Size_1", {0, 0.5f}},
      {&FishEye_Custom::EffectFade, "EffectFade", "Effect_Fade", {0, 1}},
  };
};

// The opposite of a bulge: the picture is drawn in towards the centre.
class Pinch_Custom final : public FloatEffectDriver<Pinch_Custom> {
 public:
  float Size = 0.25f;      // pinch strength, 0..2
  float Fade = 1;          // 0..1
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<Pinch_Custom> kProperties[] = {
      {&Pinch_Custom::Size, "Size", "PinchUV_Size_1", {0, 2}},
      {&Pinch_Custom::Fade, "Fade", "Effect_Fade", {0, 1}},
  };
};

// Mirrored wedges around a centre.
class Kaleidoscope_Custom final : public FloatEffectDriver<Kaleidoscope_Custom> {
 public:
  float X = 0.5f;          // centre x, -2..2
  float Y = 0.5f;          // centre y, -2..2
  float Number = 1;        // mirrorings, 0..6
  float EffectFade = 1;    // 0..1
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<Kaleidoscope_Custom> kProperties[] = {
      {&Kaleidoscope_Custom::X, "X", "KaleidoscopeUV_PosX_1", {-2, 2}},
      {&Kaleidoscope_Custom::Y, "Y", "KaleidoscopeUV_PosY_1", {-2, 2}},
      {&Kaleidoscope_Custom::Number, "Number", "KaleidoscopeUV_Number_1", {0, 6}},
      {&Kaleidoscope_Custom::EffectFade, "EffectFade", "Effect_Fade", {0, 1}},
  };
};

// A swirl pulling the picture inwards.
class InsideDistortion_Custom final : public FloatEffectDriver<InsideDistortion_Custom> {
 public:
  float Distance = 0.3f;     // -0.3..0.3
  float Rotation = -0.099f;  // turns, -1..1
  float InsideFade = 1;      // 0..1
  float ImageOpacity = 1;    // 0..1

  static constexpr FloatProperty<InsideDistortion_Custom> kProperties[] = {
      {&InsideDistortion_Custom::Distance, "Distance", "Inside_Distance", {-0.3f, 0.3f}},
      {&InsideDistortion_Custom::Rotation, "Rotation", "Inside_Rotation", {-1, 1}},
      {&InsideDistortion_Custom::InsideFade, "InsideFade", "Inside_Fade", {0, 1}},
  };
};

// Rings of shock waves from a point.
class RoarDistortion_Custom final : public FloatEffectDriver<RoarDistortion_Custom> {
 public:
  float X = 0.5f;                // centre x, 0..1
  float Y = 0.5f;                // centre y, 0..1
  float Size = 1;                // ring spread, 0..2
  float LineSize = 1;            // rings, -16..16
  float Speed = 0;               // -2..2
  float RoarIntensity = 0.022f;  // displacement, -0.3..0.3
  float ImageOpacity = 1;        // 0..1

  static constexpr FloatProperty<RoarDistortion_Custom> kProperties[] = {
      {&RoarDistortion_Custom::X, "X", "PosX", {0, 1}},
      {&RoarDistortion_Custom::Y, "Y", "PosY", {0, 1}},
      {&RoarDistortion_Custom::Size, "Size", "Size", {0, 2}},
      {&RoarDistortion_Custom::LineSize, "LineSize", "LineSize", {-16, 16}},
      {&RoarDistortion_Custom::Speed, "Speed", "Speed", {-2, 2}},
      {&RoarDistortion_Custom::RoarIntensity, "RoarIntensity", "Roar_Intensity", {-0.3f, 0.3f}},
  };
};

// Organic, breathing displacement. Its twin below differs only in the shader its scene gives it.
class SymbioseDistortion_Custom final : public FloatEffectDriver<SymbioseDistortion_Custom> {
 public:
  float Distance = 0.215f;   // -0.3..0.3
  float Position = -0.249f;  // -1..1
  float Fading = 1;          // 0..1
  float ImageOpacity = 1;    // 0..1

  static constexpr FloatProperty<SymbioseDistortion_Custom> kProperties[] = {
      {&SymbioseDistortion_Custom::Distance, "Distance", "Symbiose_Distance", {-0.3f, 0.3f}},
      {&SymbioseDistortion_Custom::Position, "Position", "Symbiose_Position", {-1, 1}},
      {&SymbioseDistortion_Custom::Fading, "Fading", "Effect_Fading", {0, 1}},
  };
};

class SymbioseDistortionFix_Custom final : public FloatEffectDriver<SymbioseDistortionFix_Custom> {
 public:
  float Distance = 0.215f;   // -0.3..0.3
  float Position = -0.249f;  // -1..1
  float Fading = 1;          // 0..1
  float ImageOpacity = 1;    // 0..1

  static constexpr FloatProperty<SymbioseDistortionFix_Custom> kProperties[] = {
      {&SymbioseDistortionFix_Custom::Distance, "Distance", "Symbiose_Distance", {-0.3f, 0.3f}},
      {&SymbioseDistortionFix_Custom::Position, "Position", "Symbiose_Position", {-1, 1}},
      {&SymbioseDistortionFix_Custom::Fading, "Fading", "Effect_Fading", {0, 1}},
  };
};

}  // namespace tr
