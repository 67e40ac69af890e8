// Every effect shader declares exactly the properties its driver writes, under the same names and
// types, and the wave fills select their variants by the four direction keywords.

#include <regex>
#include <set>
#include <string>

#include "effects/effect_drivers.h"
#include "effects/effect_shaders.h"
#include "gtest/gtest.h"

namespace tr::test {
namespace {

using Uniforms = std::set<std::string>;

// Turns a driver's property table into strings such as "float Pinch_Size", the same "type name"
// form that declared() builds from shader source, so the two sets can be compared with a plain ==.
template <class D>
Uniforms floatsOf() {
  Uniforms out;
  for (const auto& row : D::properties()) out.insert("float " + std::string(row.property));
  return out;
}
// The property table of a wave driver holds only its floats, so its colour and texture properties
// are added by hand. A new property of that sort in the driver needs an entry here too.
Uniforms wave1() {
  Uniforms u = floatsOf<UI_Wave1_Custom>();
  u.insert({"vec4 _Color", "vec4 _EdgeColor"});
  return u;
}
Uniforms wave2() {
  Uniforms u = floatsOf<UI_Wave2_Custom>();
  // Here _EdgeColor is a texture, while wave1() has it as a vec4. The name alone would not tell
  // them apart, which is why the type is part of each string.
  u.insert({"vec4 _Color", "sampler2D _EdgeColor"});
  return u;
}

struct ShaderCase {
  const char* shader;
  Uniforms (*uniforms)();
};

// Order is free, because shaders are looked up by name. The number of rows is not: it is compared
// with the number of effect shaders.
const ShaderCase kShaders[] = {
    {"AnimatedBurn_Custom", floatsOf<AnimatedBurn_Custom>},
    {"AnimatedMovement_Custom", floatsOf<AnimatedMovement_Custom>},
    {"AnimatedOffset_Custom", floatsOf<AnimatedOffset_Custom>},
    {"BreakingGlassFull_Custom", floatsOf<BreakingGlassFull_Custom>},
    {"BreakingGlass_Custom", floatsOf<BreakingGlass_Custom>},
    {"BreakingMirror_Custom", floatsOf<BreakingMirror_Custom>},
    {"DoodleDraw_Custom", floatsOf<DoodleDraw_Custom>},
    {"EmbossFull_Custom", floatsOf<EmbossFull_Custom>},
    {"FishEye_Custom", floatsOf<FishEye_Custom>},
    {"InfiniteZoom_Custom", floatsOf<InfiniteZoom_Custom>},
    {"InsideDistortion_Custom", floatsOf<InsideDistortion_Custom>},
    {"JpegCompressionStyle_Custom", floatsOf<JpegCompressionStyle_Custom>},
    {"Kaleidoscope_Custom", floatsOf<Kaleidoscope_Custom>},
    {"MotionBlurFast_Custom", floatsOf<MotionBlurFast_Custom>},
    {"NoiseBlur_Horizontal_Custom", floatsOf<NoiseBlur_Horizontal_Custom>},
    {"NoiseBlur_Vertical_Custom", floatsOf<NoiseBlur_Vertical_Custom>},
    {"Offset_Custom", floatsOf<Offset_Custom>},
    {"Pinch_Custom", floatsOf<Pinch_Custom>},
    {"PixelExplosion_Custom", floatsOf<PixelExplosion_Custom>},
    {"RoarDistortion_Custom", floatsOf<RoarDistortion_Custom>},
    {"Shake_Custom", floatsOf<Shake_Custom>},
    {"Sharpness_Custom", floatsOf<Sharpness_Custom>},
    {"ShinyPixel_Custom", floatsOf<ShinyPixel_Custom>},
    {"SymbioseDistortion_Custom", floatsOf<SymbioseDistortion_Custom>},
    {"SymbioseDistortionFix_Custom", floatsOf<SymbioseDistortionFix_Custom>},
    {"ThresholdSmooth_Custom", floatsOf<ThresholdSmooth_Custom>},
    {"UI_Wave1_Custom", wave1},
    {"UI_Wave2_Custom", wave2},
};

// Gives null when no shader has the name. The pointer leads into the collection behind
// effectShaders(), so that must outlive this call.
const EffectShader* find(std::string_view name) {
  for (const EffectShader& s : effectShaders())
    if (s.name == name) return &s;
  return nullptr;
}

Uniforms declared(const std::string& source) {
  // Matches one plain declaration at a time: "uniform float Size;" gives "float Size". A precision
  // qualifier, an array or a comma list does not match, so a uniform written that way would be
  // reported as undeclared.
  static const std::regex uniform(R"(uniform\s+(\w+)\s+(\w+)\s*;)");
  Uniforms out;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), uniform);
       it != std::sregex_iterator(); ++it)
    out.insert((*it)[1].str() + " " + (*it)[2].str());
  return out;
}

TEST(EffectShaders, OneShaderPerDriverDeclaringExactlyItsProperties) {
  // Equal counts, together with a successful lookup of every distinct name below, rule out a
  // shader that has no row in kShaders.
  EXPECT_EQ(effectShaders().size(), std::size(kShaders));
  for (const ShaderCase& c : kShaders) {
    SCOPED_TRACE(c.shader);
    const EffectShader* s = find(c.shader);
    ASSERT_NE(s, nullptr);
    // Set equality fails both ways: for a uniform that no driver property feeds and for a property
    // that the shader does not declare.
    EXPECT_EQ(declared(s->fragment), c.uniforms());
    EXPECT_NE(s->fragment.find("void main()"), std::string::npos);
  }
}

TEST(EffectShaders, OnlyTheWaveFillsAreDirectional) {
  for (const EffectShader& s : effectShaders()) {
    SCOPED_TRACE(std::string(s.name));
    const bool wave = s.name.starts_with("UI_Wave");
    EXPECT_EQ(s.directional, wave);
    // Comparing with `wave` checks presence and absence at once: a wave fill must mention the
    // keyword, and any other shader must not.
    for (const char* k : {"_DIR_BOTTOM", "_DIR_LEFT", "_DIR_RIGHT"})
      EXPECT_EQ(s.fragment.find(k) != std::string::npos, wave) << k;
  }
}

// The twins of a pair write the same properties, so only their shaders may tell them apart.
TEST(EffectShaders, TwinDriversHaveShadersOfTheirOwn) {
  EXPECT_NE(find("SymbioseDistortion_Custom")->fragment,
            find("SymbioseDistortionFix_Custom")->fragment);
  EXPECT_NE(find("NoiseBlur_Horizontal_Custom")->fragment,
            find("NoiseBlur_Vertical_Custom")->fragment);
}

}  // namespace
}  // namespace tr::test
