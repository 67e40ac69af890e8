#pragma once
// Drivers of the effects that shatter the picture into cells or pixels. Grouped in one file:
// each class is only its fields and its property table.

#include "effects/float_effect_driver.h"

namespace tr {

// Cracked glass with shards that shift and turn.
class BreakingGlassFull_Custom final : public FloatEffectDriver<BreakingGlassFull_Custom> {
 public:
  float Size = 35.727f;       // shards across the image, 0..128
  float Seed = 1;             // crack pattern, 1..2
  float Displacement = 0.3f;  // shard shift, -0.3..0.3
  float Rotation = -0.378f;   // shard turn, -1..1
  float EffectFadding = 1;    // 0..1
  float ImageOpacity = 1;     // 0..1

  static constexpr FloatProperty<BreakingGlassFull_Custom> kProperties[] = {
      {&BreakingGlassFull_Custom::Size, "Size", "Glass_Size", {0, 128}},
      {&BreakingGlassFull_Custom::Seed, "Seed", "Glass_Seed", {1, 2}},
      {&BreakingGlassFull_Custom::Displacement,
       "Displacement",
       "Glass_Displacement",
       {-0.3f, 0.3f}},
      {&BreakingGlassFull_Custom::Rotation, "Rotation", "Glass_Rotation", {-1, 1}},
      {&BreakingGlassFull_Custom::EffectFadding, "EffectFadding", "Effect_Fading", {0, 1}},
  };
};

// Cracked glass, shards shifted only.
class BreakingGlass_Custom final : public FloatEffectDriver<BreakingGlass_Custom> {
 public:
  float Size = 5.714f;     // shards across the image, 0..128
  float Seed = 1.322f;     // crack pattern, 1..2
  float Value = -0.139f;   // shard shift, -0.3..0.3
  float ImageOpacity = 1;  // 0..1

  static constexpr FloatProperty<BreakingGlass_Custom> kProperties[] = {
      {&BreakingGlass_Custom::Size, "Size", "Break_Size", {0, 128}},
      {&BreakingGlass_Custom::Seed, "Seed", "Break_Seed", {1, 2}},
      {&BreakingGlass_Custom::Value, "Value", "Break_Value", {-0.3f, 0.3f}},
  };
};

// A mirror broken into a few large facets.
class BreakingMirror_Custom final : public FloatEffectDriver<BreakingMirror_Custom> {
 public:
  float Displacement_Value = 0.022f;  // facet shift, -0.3..0.3
  float ImageOpacity = 1;             // 0..1

  static constexpr FloatProperty<BreakingMirror_Custom> kProperties[] = {
      {&BreakingMirror_Custom::Displacement_Value,
       "Displacement_Value",
       "Displacement_Value",
       {-0.3f, 0.3f}},
  };
};

// Pixels that fly apart.
class PixelExplosion_Custom final : public FloatEffectDriver<PixelExplosion_Custom> {
 public:
  float Size = 79;           // pixels across the image, 1..128
  float ExplosionValue = 1;  // 0 whole, 1 fully scattered
  float ImageOpacity = 1;    // 0..1

  static constexpr FloatProperty<PixelExplosion_Custom> kProperties[] = {
      {&PixelExplosion_Custom::Size, "Size", "Pixel_Size", {1, 128}},
      {&PixelExplosion_Custom::ExplosionValue, "ExplosionValue", "ExplosionValue", {0, 1}},
  };
};

}  // namespace tr
