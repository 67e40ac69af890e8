#pragma once
// Drivers of the effects that restyle the picture's colours or pixels: burn, doodle, JPEG look,
// shiny pixels and threshold. Grouped in one file: each class is only its fields and its table.

#include "effects/float_effect_driver.h"

namespace tr {

// A burning edge that eats the picture.
class AnimatedBurn_Custom final : public FloatEffectDriver<AnimatedBurn_Custom> {
 public:
  float _AnimatedBurn_Offset = 0;      // burn front shift, -1..1
  float _AnimatedBurn_Fade = 1;        // 0..1
  float _AnimatedBurn_Speed = 0.465f;  // -2..2
  float ImageOpacity = 1;              // 0..1

  static constexpr FloatProperty<AnimatedBurn_Custom> kProperties[] = {
      {&AnimatedBurn_Custom::_AnimatedBurn_Offset,
       "_AnimatedBurn_Offset",
       "_AnimatedBurn_Offset",
       {-1, 1}},
      {&AnimatedBurn_Custom::_AnimatedBurn_Fade,
       "_AnimatedBurn_Fade",
       "_AnimatedBurn_Fade",
       {0, 1}},
      {&AnimatedBurn_Custom::_AnimatedBurn_Speed,
       "_AnimatedBurn_Speed",
       "_AnimatedBurn_Speed",
       {-2, 2}},
  };
};

// A hand-drawn wobble that changes a few times a second.
class DoodleDraw_Custom final : public FloatEffectDriver<DoodleDraw_Custom> {
 public:
  float Size = 7;           // wobble, 2..16
  float Frame = 5;          // drawings per second, 1..16
  float LerpFade = 0.445f;  // 0..1
  float ImageOpacity = 1;   // 0..1

  static constexpr FloatProperty<DoodleDraw_Custom> kProperties[] = {
      {&DoodleDraw_Custom::Size, "Size", "DoodleUV_Size_1", {2, 16}},
      {&DoodleDraw_Custom::Frame, "Frame", "DoodleUV_Frame_1", {1, 16}},
      {&DoodleDraw_Custom::LerpFade, "LerpFade", "_LerpUV_Fade_1", {0, 1}},
  };
};

// Blocky, colour-banded compression look.
class JpegCompressionStyle_Custom final : public FloatEffectDriver<JpegCompressionStyle_Custom> {
 public:
  float Size = 32;            // blocks across the image, 1..128
  float Compresion = 0.598f;  // 0 clean, 1 heavy
  float ImageOpacity = 1;     // 0..1

  static constexpr FloatProperty<JpegCompressionStyle_Custom> kProperties[] = {
      {&JpegCompressionStyle_Custom::Size, "Size", "PixelUV_Size_1", {1, 128}},
      {&JpegCompressionStyle_Custom::Compresion, "Compresion", "_Jpeg_Compression_1", {0, 1}},
  };
};

// Pixelated picture whose pixels glint.
class ShinyPixel_Custom final : public FloatEffectDriver<ShinyPixel_Custom> {
 public:
  float Size = 22;         // pixels across the image, 1..128
  float Value = 0.3f;      // glint, -0.3..0.3
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<ShinyPixel_Custom> kProperties[] = {
      {&ShinyPixel_Custom::Size, "Size", "Pixel_Size", {1, 128}},
      {&ShinyPixel_Custom::Value, "Value", "Displacement_Value", {-0.3f, 0.3f}},
  };
};

// Two-tone picture with a soft edge.
class ThresholdSmooth_Custom final : public FloatEffectDriver<ThresholdSmooth_Custom> {
 public:
  float Value = 0.5f;      // brightness threshold, 0..1
  float Smooth = 0.5f;     // edge softness, 0..1
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<ThresholdSmooth_Custom> kProperties[] = {
      {&ThresholdSmooth_Custom::Value, "Value", "_ThresholdSmooth_Value_1", {0, 1}},
      {&ThresholdSmooth_Custom::Smooth, "Smooth", "_ThresholdSmooth_Smooth_1", {0, 1}},
  };
};

}  // namespace tr
