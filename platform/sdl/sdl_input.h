#pragma once
// SDL events into the engine's Input. The mouse is the one primary pointer; touch reaches it
// through SDL's own mouse emulation of the first finger, so phone and desktop take the same path
// (finger events are not read, which would count a touch twice). Positions become drawable pixels
// with the origin at the bottom left.

#include <SDL.h>

#include "platform/core/input.h"

namespace tr {

// The engine key for an SDL key, by its position on the keyboard; Key::None if unmapped.
Key keyFromScancode(SDL_Scancode code);

// Window-space size in points and drawable size in pixels: they differ on high-density screens.
struct PointerSpace {
  vec2 windowPoints{540, 960};
  vec2 drawablePixels{540, 960};
  vec2 toPixels(float x, float y) const;
};

// Feeds one event to `input`. True when the event was input (pointer, key, wheel).
bool translateEvent(const SDL_Event& event, const PointerSpace& space, Input& input);

// Best effort: relative mouse mode is missing on some video drivers (offscreen among them).
// Call once a frame; it changes SDL's state only when `input` asks for something new.
class CursorState {
 public:
  void apply(const Input& input);

 private:
  int locked_ = -1, visible_ = -1;  // -1: not yet set
};

}  // namespace tr
