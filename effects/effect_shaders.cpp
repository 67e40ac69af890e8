/*
 * Assembles the GLSL source of each effect from embedded text pieces and keeps the results in one
 * table. makeShaders finds the pieces with file and joins them with compose in the order GLSL must
 * see them: shared helpers, then a define or edge code if needed, then the body. The table is
 * built on the first effectShaders call, and registerEffectShaders walks it.
 */
#include "effects/effect_shaders.h"

#include <stdexcept>
#include <vector>

#include "effects/embedded_shaders.h"

namespace tr {

namespace {

// The text of one of effects/shaders; a missing file is a build fault, not a run-time one.
std::string_view file(std::string_view name) {
  for (const EmbeddedShader& s : kEmbeddedShaders)
    if (s.file == name) return s.source;
  // Surfaces from the effectShaders call that builds the table; a static whose initialiser throws
  // is tried again on the next call.
  throw std::logic_error("effect shader file not embedded: " + std::string(name));
}

std::string compose(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

std::vector<EffectShader> makeShaders() {
  // Every body follows the helpers of common.frag (GLSL 3.30 core and ES 3.00 alike).
  const std::string_view common = file("common.frag");
  auto plain = [&](std::string_view name, std::string_view body) {
    return EffectShader{name, compose({common, file(body)}), false};
  };
  auto blur = [&](std::string_view name, std::string_view axis) {
    // Both blurs share one body and differ only in this define, which must come before it. The
    // newline ends the directive; without it the body's first line would become part of the axis.
    return EffectShader{
        name, compose({common, "#define FX_AXIS ", axis, "\n", file("noise_blur.frag")}), false};
  };
  auto wave = [&](std::string_view name, std::string_view edge) {
    // GLSL needs declarations before use, so the edge piece precedes the shared fill body. The
    // true flag makes registration pass the four direction keywords.
    return EffectShader{name, compose({common, file(edge), file("wave_fill.frag")}), true};
  };
  return {
      plain("AnimatedBurn_Custom", "animated_burn.frag"),
      plain("AnimatedMovement_Custom", "animated_movement.frag"),
      plain("AnimatedOffset_Custom", "animated_offset.frag"),
      plain("BreakingGlassFull_Custom", "breaking_glass_full.frag"),
      plain("BreakingGlass_Custom", "breaking_glass.frag"),
      plain("BreakingMirror_Custom", "breaking_mirror.frag"),
      plain("DoodleDraw_Custom", "doodle_draw.frag"),
      plain("EmbossFull_Custom", "emboss_full.frag"),
      plain("FishEye_Custom", "fish_eye.frag"),
      plain("InfiniteZoom_Custom", "infinite_zoom.frag"),
      plain("InsideDistortion_Custom", "inside_distortion.frag"),
      plain("JpegCompressionStyle_Custom", "jpeg_compression.frag"),
      plain("Kaleidoscope_Custom", "kaleidoscope.frag"),
      plain("MotionBlurFast_Custom", "motion_blur_fast.frag"),
      blur("NoiseBlur_Horizontal_Custom", "vec2(1.0, 0.0)"),
      blur("NoiseBlur_Vertical_Custom", "vec2(0.0, 1.0)"),
      plain("Offset_Custom", "offset.frag"),
      plain("Pinch_Custom", "pinch.frag"),
      plain("PixelExplosion_Custom", "pixel_explosion.frag"),
      plain("RoarDistortion_Custom", "roar_distortion.frag"),
      plain("Shake_Custom", "shake.frag"),
      plain("Sharpness_Custom", "sharpness.frag"),
      plain("ShinyPixel_Custom", "shiny_pixel.frag"),
      plain("SymbioseDistortion_Custom", "symbiose.frag"),
      plain("SymbioseDistortionFix_Custom", "symbiose_fix.frag"),
      plain("ThresholdSmooth_Custom", "threshold_smooth.frag"),
      wave("UI_Wave1_Custom", "wave_edge_colour.frag"),
      wave("UI_Wave2_Custom", "wave_edge_texture.frag"),
  };
}

}  // namespace

std::span<const EffectShader> effectShaders() {
  static const std::vector<EffectShader> shaders = makeShaders();
  return shaders;
}

}  // namespace tr
