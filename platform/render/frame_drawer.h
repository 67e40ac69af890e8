#pragma once
// What the window runner needs from a renderer: draw the engine's scene into the current GL
// context, and read the picture back into a PNG. Reading needs the context; writing the file
// does not, so a runner can write it while the window closes. The OpenGL renderer provides one through
// makeGlDrawer() (platform/render/gl/gl_drawer.h); the runner knows nothing else about drawing.

#include <functional>
#include <string>

namespace tr {

class Engine;

class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void draw(Engine& engine, int widthPx, int heightPx) = 0;
  // What the last frame drew: draw calls and triangles.
  struct Counts {
    int draws = 0, triangles = 0;
  };
  virtual Counts lastFrame() const = 0;
  // Reads the picture now; the job writes it (and says why not on standard error), on any
  // thread, once.
  virtual std::function<bool()> screenshotWriter(const std::string& path, int widthPx,
                                                 int heightPx) = 0;
  bool saveScreenshot(const std::string& path, int widthPx, int heightPx) {
    return screenshotWriter(path, widthPx, heightPx)();
  }
};

}  // namespace tr
