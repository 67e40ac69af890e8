#pragma once
// Named shaders that materials select by `Material::shader`, beyond the renderer's own ("standard",
// "unlit", "ui"). Registering needs no GL, so effect code registers its shaders headless too; the
// renderer compiles a source on first use, once per set of enabled keywords.
//
// A UI effect shader is the body of a GLSL ES 3.0 fragment shader, written for both desktop GL
// 3.3 and GLES 3.0 (the renderer prepends the #version line and default precision). It gets:
//
//   in vec2 vUV;                 // 0..1 across the image (the sprite's UVs)
//   in vec4 vColor;              // the image's tint colour, alpha included
//   uniform sampler2D _MainTex;  // the image's sprite, or the material's "_MainTex", else white
//   uniform float _Time;         // seconds of scaled game time, modulo 3600
//   uniform vec4 _ScreenParams;  // width, height of the screen in pixels, 1/width, 1/height
//   out vec4 fragColor;          // straight alpha; drawn with alpha blending
//
// and declares the uniforms it reads under the material's property names: a float property is
// `uniform float NAME;`, a colour `uniform vec4 NAME;`, a texture `uniform sampler2D NAME;`
// (a texture property left empty reads as white). Properties the shader does not declare are
// ignored. Every enabled keyword of the material is `#define`d before the body, so
// `#ifdef _DIR_UP` picks a compiled variant; when the shader lists its keywords, only those
// select variants.
//
//   ShaderLibrary::add("Tint Pulse",
//     "uniform float Speed;\n"
//     "void main() { vec4 c = texture(_MainTex, vUV) * vColor;\n"
//     "  fragColor = vec4(c.rgb * (0.75 + 0.25 * sin(_Time * Speed)), c.a); }\n");

#include <string>
#include <string_view>
#include <vector>

namespace tr {

struct ShaderSource {
  std::string name;
  std::string fragment;               // the body described above
  std::vector<std::string> keywords;  // empty: every enabled keyword counts
  unsigned version = 1;               // grows when the source is replaced
};

class ShaderLibrary {
 public:
  // Adds or replaces the shader of that name.
  static void add(std::string name, std::string fragment, std::vector<std::string> keywords = {});
  static const ShaderSource* find(std::string_view name);
  static bool contains(std::string_view name) { return find(name) != nullptr; }
  static void remove(std::string_view name);
  static std::vector<std::string> names();
};

}  // namespace tr
