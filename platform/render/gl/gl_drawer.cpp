/*
 * Puts GlRenderer behind FrameDrawer: drawing and counts pass straight through, while a screenshot
 * is split into a GL read now and a file write later.
 */
#include "platform/render/gl/gl_drawer.h"

#include "platform/render/gl/gl_api.h"

#include <cstdio>
#include <vector>

#include "platform/render/gl/framebuffer_read.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/png_writer.h"

namespace tr {

namespace {

class GlDrawer final : public FrameDrawer {
 public:
  void draw(Engine& engine, int widthPx, int heightPx) override {
    renderer_.draw(engine, widthPx, heightPx);
  }
  Counts lastFrame() const override {
    // The renderer zeroes its stats as each draw starts, so these stand until the next one.
    return {renderer_.stats().drawCalls, renderer_.stats().triangles};
  }
  std::function<bool()> screenshotWriter(const std::string& path, int widthPx,
                                         int heightPx) override {
    // The capture itself runs readFramebuffer, so the pixels are taken here and not when the job
    // runs; the job owns its copies and may outlive the drawer.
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
