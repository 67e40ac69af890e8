#pragma once
// Drivers of the effects that sample the picture several times around each point: blurs,
// sharpening and emboss. Grouped in one file: each class is only its fields and its table.

#include "effects/float_effect_driver.h"

namespace tr {

// A directional blur from a few taps.
class MotionBlurFast_Custom final : public FloatEffectDriver<MotionBlurFast_Custom> {
 public:
  float Angle = 0;         // direction, turns, -1..1
  float Distance = 1;      // tap spacing, texels, 0..16
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<MotionBlurFast_Custom> kProperties[] = {
      {&MotionBlurFast_Custom::Angle, "Angle", "_MotionBlurFast_Angle_1", {-1, 1}},
      {&MotionBlurFast_Custom::Distance, "Distance", "_MotionBlurFast_Distance_1", {0, 16}},
  };
};

// Noise-jittered blur; the horizontal and vertical classes differ only in their shader.
class NoiseBlur_Horizontal_Custom final : public FloatEffectDriver<NoiseBlur_Horizontal_Custom> {
 public:
  float DisplacementValue = 0.144f;  // jitter, -0.3..0.3
  float ImageOpacity = 1;            // 0..1

  static constexpr FloatProperty<NoiseBlur_Horizontal_Custom> kProperties[] = {
      {&NoiseBlur_Horizontal_Custom::DisplacementValue,
       "DisplacementValue",
       "Displacement_Value",
       {-0.3f, 0.3f}},
  };
};

class NoiseBlur_Vertical_Custom final : public FloatEffectDriver<NoiseBlur_Vertical_Custom> {
 public:
  float DisplacementValue = 0.144f;  // jitter, -0.3..0.3
  float ImageOpacity = 1;            // 0..1

  static constexpr FloatProperty<NoiseBlur_Vertical_Custom> kProperties[] = {
      {&NoiseBlur_Vertical_Custom::DisplacementValue,
       "DisplacementValue",
       "Displacement_Value",
       {-0.3f, 0.3f}},
  };
};

// Unsharp mask along a direction.
class Sharpness_Custom final : public FloatEffectDriver<Sharpness_Custom> {
 public:
  float Angle = 0.25f;       // turns, -1..1
  float Distance = 2.257f;   // texels, 0..16
  float Intensity = 0.279f;  // -2..2
  float Fade = 1;            // -2..2
  float Original = 1;        // weight of the plain picture, -2..2
  float ImageOpacity = 1;    // 0..1

  static constexpr FloatProperty<Sharpness_Custom> kProperties[] = {
      {&Sharpness_Custom::Angle, "Angle", "_Sharpness_Angle_1", {-1, 1}},
      {&Sharpness_Custom::Distance, "Distance", "_Sharpness_Distance_1", {0, 16}},
      {&Sharpness_Custom::Intensity, "Intensity", "_Sharpness_Intensity_1", {-2, 2}},
      {&Sharpness_Custom::Fade, "Fade", "_Sharpness_Fade_1", {-2, 2}},
      {&Sharpness_Custom::Original, "Original", "_Sharpness_original_1", {-2, 2}},
  };
};

// Relief lit from one side.
class EmbossFull_Custom final : public FloatEffectDriver<EmbossFull_Custom> {
 public:
  float Angle = 0;         // light direction, turns, -1..1
  float Distance = 0.3f;   // texels, 0..16
  float Intensity = 1;     // -2..2
  float GrayFade = 1;      // weight of the grey relief, -2..2
  float Original = 1;      // weight of the plain picture, -2..2
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<EmbossFull_Custom> kProperties[] = {
      {&EmbossFull_Custom::Angle, "Angle", "_EmbossFull_Angle_1", {-1, 1}},
      {&EmbossFull_Custom::Distance, "Distance", "_EmbossFull_Distance_1", {0, 16}},
      {&EmbossFull_Custom::Intensity, "Intensity", "_EmbossFull_Intensity_1", {-2, 2}},
      {&EmbossFull_Custom::GrayFade, "GrayFade", "_EmbossFull_grayfade_1", {-2, 2}},
      {&EmbossFull_Custom::Original, "Original", "_EmbossFull_original_1", {-2, 2}},
  };
};

}  // namespace tr
