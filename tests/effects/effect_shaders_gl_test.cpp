// Every effect shader, and every direction variant of the wave fills, builds on a real GL driver
// (Mesa's, headless) through the renderer's own program path: on desktop GL 3.3 core, and on
// GLES 3.0 as the phone's browser runs it, whose compiler is stricter.

#include <gtest/gtest.h>

#include <string>

#include "effects/effect_shaders.h"
#include "platform/render/egl/offscreen_gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/material.h"
#include "platform/render/shader_library.h"

namespace tr::test {
namespace {

// The log of each shader (and keyword) that does not build, with its name; empty when all do.
std::string failures(GlRenderer& renderer, const std::string& shader,
                     std::initializer_list<const char*> keywords) {
  std::string out;
  for (const char* keyword : keywords) {
    Material m(shader);
    if (*keyword) m.enableKeyword(keyword);
    const std::string log = renderer.uiProgramLog(m);
    if (!log.empty()) out += shader + " " + keyword + ": " + log + "\n";
  }
  return out;
}

void everyVariantBuilds(OffscreenGl::Api api) {
  std::string error;
  auto gl = OffscreenGl::create(16, 16, error, api);
  if (!gl) GTEST_SKIP() << "no GL context: " << error;
  GlRenderer renderer;
  registerEffectShaders();
  for (const EffectShader& s : effectShaders()) {
    if (s.directional)
      EXPECT_EQ(failures(renderer, std::string(s.name),
                         {"", "_DIR_UP", "_DIR_BOTTOM", "_DIR_LEFT", "_DIR_RIGHT"}),
                "");
    else EXPECT_EQ(failures(renderer, std::string(s.name), {""}), "");
  }
  // The check itself can fail.
  ShaderLibrary::add("Broken Test Effect", "void main() { fragColor = notDeclared; }");
  EXPECT_NE(failures(renderer, "Broken Test Effect", {""}), "");
  ShaderLibrary::remove("Broken Test Effect");
}

TEST(EffectShadersOnGl, EveryShaderAndVariantBuildsOnDesktopGl33) {
  everyVariantBuilds(OffscreenGl::Api::DesktopCore33);
}

TEST(EffectShadersOnGl, EveryShaderAndVariantBuildsOnGles30) {
  everyVariantBuilds(OffscreenGl::Api::Es30);
  // ES 3.00 refuses an int where a float is due, which desktop GLSL lets pass.
  std::string error;
  auto gl = OffscreenGl::create(16, 16, error, OffscreenGl::Api::Es30);
  if (!gl) return;
  GlRenderer renderer;
  ShaderLibrary::add(
      "Int For Float",
      "uniform float Pixel_Size;\nvoid main() { fragColor = vec4(max(Pixel_Size, 1)); }");
  EXPECT_NE(failures(renderer, "Int For Float", {""}), "");
  ShaderLibrary::remove("Int For Float");
}

}  // namespace
}  // namespace tr::test
