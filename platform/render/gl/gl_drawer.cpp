#include "platform/render/gl/gl_drawer.h"

#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/png_writer.h"

namespace tr {

namespace {

// RGBA8 of the framebuffer bound for reading, bottom row first, with alpha made opaque.
std::vector<uint8_t> readFramebuffer(int width, int height) {
  std::vector<uint8_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
  if (pixels.empty()) return pixels;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

class GlDrawer final : public FrameDrawer {
 public:
  void draw(Engine& engine, int widthPx, int heightPx) override {
    renderer_.draw(engine, widthPx, heightPx);
  }
  Counts lastFrame() const override {
    return {renderer_.stats().drawCalls, renderer_.stats().triangles};
  }
  std::function<bool()> screenshotWriter(const std::string& path, int widthPx,
                                         int heightPx) override {
    return [path, widthPx, heightPx, pixels = readFramebuffer(widthPx, heightPx)] {
      std::string error;
      if (writePng(path, widthPx, heightPx, pixels, error)) return true;
      std::fprintf(stderr, "throwrun: screenshot: %s\n", error.c_str());
      return false;
    };
  }

 private:
  GlRenderer renderer_;
};

}  // namespace

std::unique_ptr<FrameDrawer> makeGlDrawer() {
  if (!glGetString(GL_VERSION)) return nullptr;  // no current context
  return std::make_unique<GlDrawer>();
}

}  // namespace tr
