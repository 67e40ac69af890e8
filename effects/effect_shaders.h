#pragma once
// The effect shaders: one fragment body per driver, registered with the renderer's shader
// library under the driver's class name (a material for a BreakingGlass_Custom image uses
// shader "BreakingGlass_Custom"). Each declares, as uniforms, exactly the properties its driver
// writes; motion over time comes from _Time, never from the driver.

#include <span>
#include <string>
#include <string_view>

namespace tr {

struct EffectShader {
  std::string_view name;  // the driver's class name
  std::string fragment;   // GLSL body for the shader library (GLSL 3.30 core and ES 3.00),
                          // from the files of effects/shaders
  bool directional;       // selects a variant by the four wave direction keywords
};

std::span<const EffectShader> effectShaders();

// Adds every effect shader to the renderer's library; safe to call again.
void registerEffectShaders();

}  // namespace tr
