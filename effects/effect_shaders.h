#pragma once
// The effect shaders: one fragment body per driver, registered with the renderer's shader
// library under the driver's class name (a material for a BreakingGlass_Custom image uses
// shader "BreakingGlass_Custom"). Each declares, as uniforms, exactly the properties its driver
// writes; motion over time comes from _Time, never from the driver.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tr {

// How an effect's fragment body is made from the files of effects/shaders, after the helpers of
// common.frag. Each row of the effect catalogue carries one.
struct ShaderRecipe {
  enum class Kind : uint8_t {
    Plain,     // one body file
    Blur,      // noise_blur.frag along an axis
    WaveFill,  // an edge file, then wave_fill.frag; directional
  };
  Kind kind = Kind::Plain;
  std::string_view part;  // Plain: the body file; Blur: the FX_AXIS vector; WaveFill: the edge file
};
constexpr ShaderRecipe plainShader(std::string_view file) {
  return {ShaderRecipe::Kind::Plain, file};
}
constexpr ShaderRecipe blurShader(std::string_view axis) {
  return {ShaderRecipe::Kind::Blur, axis};
}
constexpr ShaderRecipe waveFillShader(std::string_view edgeFile) {
  return {ShaderRecipe::Kind::WaveFill, edgeFile};
}

struct EffectShader {
  std::string_view name;  // the driver's class name
  std::string fragment;   // GLSL body for the shader library (GLSL 3.30 core and ES 3.00),
                          // from the files of effects/shaders
  bool directional;       // selects a variant by the four wave direction keywords
};

// One per row of the effect catalogue, in its order.
std::span<const EffectShader> effectShaders();

// Adds every effect shader to the renderer's library; safe to call again.
void registerEffectShaders();

}  // namespace tr
