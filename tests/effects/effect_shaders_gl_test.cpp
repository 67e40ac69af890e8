// Every effect shader, and every direction variant of the wave fills, compiles on a real GL
// driver (Mesa's, headless) the way the renderer compiles it: version line, the inputs the
// renderer gives a UI effect, the enabled keywords as defines, then the body.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_shaders.h"
#include "platform/render/egl/offscreen_gl.h"
#include "platform/render/gl/gl_shaders.h"

namespace tr::test {
namespace {

std::string compileLog(const std::string& source) {
  GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  std::string log;
  if (!ok) {
    log.resize(4096);
    GLsizei length = 0;
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
    log.resize(static_cast<size_t>(length));
    if (log.empty()) log = "compile failed";
  }
  glDeleteShader(shader);
  return log;
}

TEST(EffectShadersOnGl, EveryShaderAndVariantCompiles) {
  std::string error;
  auto gl = OffscreenGl::create(16, 16, error);
  if (!gl) GTEST_SKIP() << "no GL context: " << error;
  const std::string head = std::string("#version 330 core\n") + glsl::kUiFragmentInputs;
  for (const EffectShader& s : effectShaders()) {
    if (!s.directional) {
      EXPECT_EQ(compileLog(head + s.fragment), "") << s.name;
      continue;
    }
    for (const char* keyword : {"", "_DIR_UP", "_DIR_BOTTOM", "_DIR_LEFT", "_DIR_RIGHT"}) {
      const std::string define = *keyword ? std::string("#define ") + keyword + "\n" : "";
      EXPECT_EQ(compileLog(head + define + s.fragment), "") << s.name << " " << keyword;
    }
  }
  // The check itself can fail.
  EXPECT_NE(compileLog(head + "void main() { fragColor = notDeclared; }"), "");
}

}  // namespace
}  // namespace tr::test
