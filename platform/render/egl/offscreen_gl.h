#pragma once
// A GL 3.3 core context with no window and no display: EGL on Mesa's surfaceless platform,
// drawing into a framebuffer object (colour RGBA8 and depth), for screenshots and tests.
// Surfaceless EGL has no default framebuffer, so the FBO is bound while the context is current.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tr {

class OffscreenGl {
 public:
  enum class Api { DesktopCore33, Es30 };  // GLES 3.0 checks the phone path's shaders
  // Null with a reason in `error` when no context can be made.
  static std::unique_ptr<OffscreenGl> create(int width, int height, std::string& error,
                                             Api api = Api::DesktopCore33);
  ~OffscreenGl();
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  void resize(int width, int height);
  // Makes the context current and binds the framebuffer (done by create).
  void makeCurrent();
  // RGBA8 rows, bottom row first, after waiting for the drawing to finish.
  std::vector<uint8_t> readPixels();
  std::string renderer() const;  // GL_RENDERER

 private:
  OffscreenGl() = default;
  void allocate();
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace tr
