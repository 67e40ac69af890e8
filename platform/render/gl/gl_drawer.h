#pragma once
// The OpenGL renderer behind the window runner's FrameDrawer.

#include <memory>

#include "platform/render/frame_drawer.h"

namespace tr {

// Needs a current GL 3.3 core or GLES 3.0 context; null when it has none.
std::unique_ptr<FrameDrawer> makeGlDrawer();

}  // namespace tr
