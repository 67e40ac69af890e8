#pragma once
// Windowed runs: an SDL window with a GL 3.3 core context, input from SDL, sound through OpenAL
// and gamepad rumble. The game runs in ticks of 1/60 s (app/tick_scheduler.h): each drawn frame
// runs the ticks real time calls for and shows the newest one, so it plays at one speed on every
// display. Offscreen runs (screenshots) use SDL's offscreen video driver and one tick a drawn
// frame, so they need no display and give the same picture every time. A windowed run that
// finds no display refuses with one line instead of running unseen.
//
// The loop is app/window/window_loop.h; the runner of each platform is in app/window/desktop/
// (built as the module the program loads for a window) and app/window/web/ (the page).
//
// The window remembers its size and fullscreen state in the stored settings ("Window Width",
// "Window Height", "Window Fullscreen"); options given for one run override them. A remembered
// or default size is scaled down, keeping its shape, to fit the display's usable area (a smaller
// screen than last time, a panel); a size given for the run is taken as it is.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/sdl/window_fit.h"

namespace tr {

class Engine;
class ReplayRecorder;
class SimDriver;

struct WindowOptions {
  std::string title = "Throwrun";
  std::optional<glm::ivec2> size;  // points, as asked; else the remembered size, else startSize
  // The window's own size, before any is remembered (a tool's); else portrait 540 x 960.
  std::optional<glm::ivec2> startSize;
  std::optional<bool> fullscreen;  // else the remembered state
  bool remember = true;            // keep the size and state for the next start (the game's window)
  int frames = 0;                  // stop after this many ticks; 0: until the player quits
  std::string screenshot;          // offscreen: save a PNG here after `frames` frames, then exit
  std::function<void(Engine&)> afterFrame;  // watches each tick's outcome (the level trace)
  bool drawCounts = false;  // a line per level on standard error: draws and triangles per frame
  // Feeds each tick's input (the autoplayer, a replay) around it; its false ends the run.
  SimDriver* driver = nullptr;
  ReplayRecorder* recorder = nullptr;  // takes the run down as it plays
  bool replaying = false;              // the driver brings all the input: the player's is not taken
  // Held as long as the loop runs: in the browser the loop outlives runWindow's caller, whose
  // stack frame is given up when it hands over, so what the loop uses must be owned here.
  std::shared_ptr<void> keepAlive;
  // The display's usable area; unset, SDL's for the first display. Tests give a screen of their
  // own here.
  std::function<std::optional<ScreenArea>()> usableArea;
};

// Returns the process exit code: 0, or 1 when no window (or no screenshot) could be made.
int runWindow(Engine& engine, const WindowOptions& options);

// Brings SDL's video up on a display that can show a window, or says in one line why there is
// none. A windowed run asks before it makes anything (a data folder, a trace); runWindow asks
// again, which then does nothing.
std::string openDisplay();

inline constexpr int kMinWindowSide = 160, kMaxWindowSide = 16384;
// "WIDTHxHEIGHT" in points, each side within kMinWindowSide..kMaxWindowSide; else nothing.
std::optional<glm::ivec2> parseWindowSize(std::string_view text);

// Lets a windowed run go on with SDL's offscreen or dummy video driver, which show nothing:
// only tests of the window loop set it.
inline constexpr const char* kHiddenWindowVariable = "THROWRUN_HIDDEN_WINDOW";

}  // namespace tr
