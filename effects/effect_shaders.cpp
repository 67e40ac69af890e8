#include "effects/effect_shaders.h"

#include <stdexcept>
#include <vector>

#include "effects/effect_catalogue.h"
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
  std::vector<EffectShader> out;
  for (const EffectInfo& e : effectCatalogue()) {
    const ShaderRecipe& r = e.shader;
    switch (r.kind) {
      case ShaderRecipe::Kind::Plain:
        out.push_back({e.className, compose({common, file(r.part)}), false});
        break;
      case ShaderRecipe::Kind::Blur:
        out.push_back({e.className,
                       compose({common, "#define FX_AXIS ", r.part, "\n", file("noise_blur.frag")}),
                       false});
        break;
      case ShaderRecipe::Kind::WaveFill:
        out.push_back({e.className, compose({common, file(r.part), file("wave_fill.frag")}), true});
        break;
    }
  }
  return out;
}

}  // namespace

std::span<const EffectShader> effectShaders() {
  static const std::vector<EffectShader> shaders = makeShaders();
  return shaders;
}

}  // namespace tr
