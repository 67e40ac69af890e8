#pragma once
// Where a new window goes on the desktop: its size scaled down, keeping its shape, until it and
// its frame (title bar, borders) fit the display's usable area (the screen less the panels and
// docks), and then centred in that area. Apart from SDL's calls, so the arithmetic is testable
// for any screen.

#include <optional>

#include "platform/core/math.h"

namespace tr {

// A rectangle of the desktop in points, as SDL_GetDisplayUsableBounds gives it.
struct ScreenArea {
  glm::ivec2 origin{0};
  glm::ivec2 size{0};
};

// The window manager's frame around a window's client area, in points.
struct WindowFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// `wanted` as it is when it fits `area` with `frame` around it; else scaled down by one factor
// for both sides, to no less than `minSide` on either.
glm::ivec2 fitWindowSize(glm::ivec2 wanted, const ScreenArea& area, const WindowFrame& frame,
                         int minSide);

// The client area's top-left corner that centres the framed window in `area`; a window too big
// for it keeps its title bar on the screen.
glm::ivec2 centreWindow(glm::ivec2 size, const ScreenArea& area, const WindowFrame& frame);

// The usable area of SDL's display `display`; nothing when SDL cannot tell.
std::optional<ScreenArea> usableDisplayArea(int display);

}  // namespace tr
