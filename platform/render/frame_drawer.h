#pragma once
// What the window runner needs from a renderer: draw the engine's scene into the current GL
// context, and read the picture back into a PNG. The OpenGL renderer provides one through
// makeGlDrawer() (platform/render/gl/gl_drawer.h); the runner knows nothing else about drawing.

#include <string>

namespace tr {

class Engine;

class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void draw(Engine& engine, int widthPx, int heightPx) = 0;
  virtual bool saveScreenshot(const std::string& path, int widthPx, int heightPx) = 0;
};

}  // namespace tr
