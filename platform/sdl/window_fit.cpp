#include "platform/sdl/window_fit.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace tr {

glm::ivec2 fitWindowSize(glm::ivec2 wanted, const ScreenArea& area, const WindowFrame& frame,
                         int minSide) {
  const glm::ivec2 room(area.size.x - frame.left - frame.right,
                        area.size.y - frame.top - frame.bottom);
  if (wanted.x <= 0 || wanted.y <= 0 || (wanted.x <= room.x && wanted.y <= room.y)) return wanted;
  // In whole numbers, rounded down, so the scaled window never overhangs the room by a point and
  // a side that fits exactly comes out exact.
  const int64_t rx = std::max(room.x, 0), ry = std::max(room.y, 0);
  glm::ivec2 fitted;
  if (rx * wanted.y >= ry * wanted.x)  // the height is what limits it
    fitted = {int(wanted.x * ry / wanted.y), int(ry)};
  else fitted = {int(rx), int(wanted.y * rx / wanted.x)};
  return glm::max(fitted, glm::ivec2(minSide));
}

glm::ivec2 centreWindow(glm::ivec2 size, const ScreenArea& area, const WindowFrame& frame) {
  const glm::ivec2 outer(size.x + frame.left + frame.right, size.y + frame.top + frame.bottom);
  const glm::ivec2 corner = area.origin + glm::max((area.size - outer) / 2, glm::ivec2(0));
  return corner + glm::ivec2(frame.left, frame.top);
}

std::optional<ScreenArea> usableDisplayArea(int display) {
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
  return ScreenArea{{r.x, r.y}, {r.w, r.h}};
}

}  // namespace tr
