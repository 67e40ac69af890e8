#pragma once
// Offscreen GL for the tests that draw: one surfaceless EGL context per test suite, the engine
// fixture's engine with one scene built by the test, and pixel reads of the frame the renderer
// drew. The renderer ends before the engine.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/egl/offscreen_gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {

class GlFixture : public EngineFixture {
 public:
  static constexpr int kWidth = 270, kHeight = 480;  // portrait 9:16, a quarter of the reference

 protected:
  static void SetUpTestSuite() { createContext(OffscreenGl::Api::DesktopCore33); }
  static void createContext(OffscreenGl::Api api) {
    std::string error;
    context() = OffscreenGl::create(kWidth, kHeight, error, api);
    contextError() = error;
  }
  static void TearDownTestSuite() { context().reset(); }

  void SetUp() override {
    ASSERT_TRUE(context()) << "no offscreen GL: " << contextError();
    context()->makeCurrent();
    renderer_ = std::make_unique<GlRenderer>();
    engine.setScreenSize(vec2(kWidth, kHeight));
  }
  void TearDown() override {
    renderer_.reset();
    EngineFixture::TearDown();
  }

  // Builds the scene and runs its first frame.
  void build(std::function<void(Scene&)> builder) {
    engine.addScene("render test", std::move(builder));
    engine.loadScene(0);
    engine.runFrames(1);
  }
  // Draws the current state and reads it back.
  void render() {
    renderer_->draw(engine, kWidth, kHeight);
    pixels_ = context()->readPixels();
  }
  vec4 pixel(int x, int y) const {
    x = std::clamp(x, 0, kWidth - 1);
    y = std::clamp(y, 0, kHeight - 1);
    const uint8_t* p = &pixels_[(size_t(y) * kWidth + size_t(x)) * 4];
    return vec4(p[0], p[1], p[2], p[3]) / 255.f;
  }
  vec4 pixel(vec2 at) const { return pixel(int(at.x), int(at.y)); }

  static Camera& addCamera(Scene& s, vec3 position, vec3 target, vec4 clear = vec4(0, 0, 0, 1)) {
    GameObject* go = s.createObject("Main Camera");
    go->tag = "MainCamera";
    go->transform().setPosition(position);
    go->transform().lookAt(target);
    auto* cam = go->addComponent<Camera>();
    cam->clearColor = clear;
    return *cam;
  }

  const GlRenderer::Stats& stats() const { return renderer_->stats(); }
  GlRenderer& renderer() { return *renderer_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  static std::unique_ptr<OffscreenGl>& context() {
    static std::unique_ptr<OffscreenGl> gl;
    return gl;
  }
  static std::string& contextError() {
    static std::string e;
    return e;
  }
  std::unique_ptr<GlRenderer> renderer_;
  std::vector<uint8_t> pixels_;
};

}  // namespace tr::test
