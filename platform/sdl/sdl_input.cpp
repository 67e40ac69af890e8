/*
 * Carries input both ways between SDL and the engine. translateEvent switches on the event type,
 * passing mouse positions through PointerSpace and keys through keyFromScancode before calling
 * Input. CursorState goes the other way, copying the cursor mode that Input asks for into SDL, and
 * is the only part that remembers anything between calls.
 */
#include "platform/sdl/sdl_input.h"

namespace tr {

Key keyFromScancode(SDL_Scancode code) {
  // The three range mappings need both enums to list these keys consecutively in the same order:
  // SDL_SCANCODE_C is 2 past A, so it becomes Key::A + 2. Reordering Key would silently remap
  // them.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    // SDL places 0 after 9, so it falls outside the 1 to 9 range above.
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    default: return Key::None;
  }
}

vec2 PointerSpace::toPixels(float x, float y) const {
  // A window side of zero uses scale 1 instead of dividing by zero. With a 540 x 960 window on
  // 1080 x 1920 pixels the scale is 2, so point (100, 200) becomes (200, 1920 - 400) = (200,
  // 1520).
  vec2 scale(windowPoints.x > 0 ? drawablePixels.x / windowPoints.x : 1.f,
             windowPoints.y > 0 ? drawablePixels.y / windowPoints.y : 1.f);
  return {x * scale.x, drawablePixels.y - y * scale.y};
}

bool translateEvent(const SDL_Event& e, const PointerSpace& space, Input& input) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      input.pointerPressed(
          space.toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      input.pointerReleased(
          space.toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_MOUSEMOTION: {
      input.pointerMoved(
          space.toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      // Relative motion in pixels, y up like the screen positions.
      vec2 scale = space.windowPoints.x > 0 ? space.drawablePixels / space.windowPoints : vec2(1);
      // A movement has no origin, so y is negated rather than subtracted from the height: 3 points
      // down at scale 2 gives -6.
      input.mouseMoved({static_cast<float>(e.motion.xrel) * scale.x,
                        -static_cast<float>(e.motion.yrel) * scale.y});
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float steps = e.wheel.preciseY;
      // A flipped wheel reports its values with the opposite sign; negating gives both settings
      // one direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      input.scrolled(steps);
      return true;
    }
    case SDL_KEYDOWN:
      // Key repeats are consumed without reaching Input, so a held key counts as one press.
      // Unmapped keys also return true.
      if (e.key.repeat) return true;
      if (Key k = keyFromScancode(e.key.keysym.scancode); k != Key::None) input.keyPressed(k);
      return true;
    case SDL_KEYUP:
      if (Key k = keyFromScancode(e.key.keysym.scancode); k != Key::None) input.keyReleased(k);
      return true;
    default: return false;
  }
}

void CursorState::apply(const Input& input) {
  int locked = input.cursorLocked() ? 1 : 0;
  int visible = input.cursorVisible() ? 1 : 0;
  // The stored -1 equals neither 0 nor 1, so the first call sets both modes whatever SDL had
  // before.
  if (locked != locked_) {
    locked_ = locked;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);  // -1 where unsupported: ignored
  }
  if (visible != visible_) {
    visible_ = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
}

}  // namespace tr
