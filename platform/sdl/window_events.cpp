/*
 * Maps one SDL event to at most one window command through a stateless switch, which is why the
 * caller has to pass in whether the window is minimised.
 */
#include "platform/sdl/window_events.h"

namespace tr {

WindowCommand windowCommandFor(const SDL_Event& e, bool minimised) {
  switch (e.type) {
    case SDL_QUIT: return WindowCommand::Quit;
    case SDL_KEYDOWN:
      // Without this, holding F11 would keep toggling fullscreen.
      if (e.key.repeat) return WindowCommand::None;
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
        return WindowCommand::Back;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) return WindowCommand::ToggleFullscreen;
      return WindowCommand::None;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        // Minimising can raise both events, so Pause may arrive twice in a row.
        case SDL_WINDOWEVENT_FOCUS_LOST: return WindowCommand::Pause;
        case SDL_WINDOWEVENT_RESTORED: return WindowCommand::Resume;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          return minimised ? WindowCommand::None : WindowCommand::Resume;
        case SDL_WINDOWEVENT_SIZE_CHANGED: return WindowCommand::Resized;
        default: return WindowCommand::None;
      }
    default: return WindowCommand::None;
  }
}

}  // namespace tr
