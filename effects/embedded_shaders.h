#pragma once
// The GLSL files of effects/shaders, built into the program (embed_shaders.cmake writes the table).

#include <span>
#include <string_view>

namespace tr {

struct EmbeddedShader {
  std::string_view file;    // file name, e.g. "noise_blur.frag"
  std::string_view source;  // its text
};

extern const std::span<const EmbeddedShader> kEmbeddedShaders;

}  // namespace tr
