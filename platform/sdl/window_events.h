#pragma once
// What the window runner does with an SDL event that is not game input: quitting, fullscreen,
// app pause and resume, resizes, the back action (Escape: the game's menu, not a quit). Apart from the loop so the mapping can be tested.

#include <SDL.h>

namespace tr {

enum class WindowCommand { None, Quit, ToggleFullscreen, Pause, Resume, Resized, Back };

// `minimised`: the window is minimised now, so focus alone does not resume the app.
WindowCommand windowCommandFor(const SDL_Event& event, bool minimised);

}  // namespace tr
