#include "effects/effect_shaders.h"
#include "platform/render/shader_library.h"

namespace tr {

void registerEffectShaders() {
  for (const EffectShader& s : effectShaders()) {
    std::vector<std::string> keywords;
    if (s.directional) keywords = {"_DIR_UP", "_DIR_BOTTOM", "_DIR_LEFT", "_DIR_RIGHT"};
    // Replacing an unchanged source would only force a recompile.
    const ShaderSource* existing = ShaderLibrary::find(s.name);
    if (existing && existing->fragment == s.fragment) continue;
    ShaderLibrary::add(std::string(s.name), s.fragment, std::move(keywords));
  }
}

}  // namespace tr
