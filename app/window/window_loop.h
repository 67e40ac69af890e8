#pragma once
// The window loop every platform shares: an SDL window with a GL context, input from SDL, the
// engine run in ticks of 1/60 s (app/tick_scheduler.h) and drawn by the GL renderer. A
// platform's runner (desktop/desktop_runner.cpp, web/web_runner.cpp; CMake builds one) opens
// the window with the helpers here, adds what its platform does differently through the hooks
// of WindowLoop, and turns step(): the desktop until it says stop, the browser once an
// animation frame, as nothing may block there.

#include <SDL.h>

#include <future>
#include <memory>
#include <optional>

#include "app/tick_scheduler.h"
#include "app/window/draw_counts.h"
#include "app/window_runner.h"
#include "platform/core/math.h"
#include "platform/render/frame_drawer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_fit.h"

namespace tr {

class Engine;

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool quitSdl = true;
  SdlSession() = default;
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession();
};

// The window's size and state, worked out before it opens.
struct WindowPlan {
  glm::ivec2 wanted{0};  // what it would be on a screen of any size
  glm::ivec2 size{0};    // fitted to `area`, when there is one
  glm::ivec2 place{0};
  std::optional<ScreenArea> area;  // the usable area it was fitted to (the desktop's)
  bool fullscreen = false;
  int askedSamples = -1;  // the "Multisampling" setting
};

// `remember`: the window keeps the player's size; `area`: the screen to fit it to.
WindowPlan planWindow(Engine& engine, const WindowOptions& options, bool remember,
                      std::optional<ScreenArea> area);

// Brings SDL's video (and, for a window to play in, its game controllers) up; false with a line
// on standard error when it cannot.
bool startSdlVideo(bool offscreen);

// The vibration motor may hold an SDL controller: it goes before SDL quits.
struct MotorGuard {
  Engine& engine;
  ~MotorGuard();
};

// One window session; step() runs one turn of the loop.
class WindowLoop {
 public:
  WindowLoop(Engine& engine, const WindowOptions& options, std::launch screenshotLaunch);
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;
  virtual ~WindowLoop() = default;

  // Opens the window and its GL context with `samples` per pixel (0: plain pixels); false
  // when either cannot be made (then neither is kept).
  bool open(const WindowPlan& plan, Uint32 flags, int samples);
  // After opening: false, with a line on standard error, when there is no window or context.
  bool opened() const;
  // Makes the renderer for the open context and takes the window's first measure; false, with
  // a line on standard error, when the context is not current.
  bool prepare(const WindowPlan& plan);

  // False when the loop is over; exitCode then says how.
  bool step();
  // After the last step.
  void finish();
  // The window's or the page's focus. A replay brings its own: the real one only pauses sound.
  void pause(bool paused);

  Engine& engine;
  WindowOptions options;
  bool offscreen = false;
  bool remember = false;  // the window's size and state are kept for the next start
  SdlSession sdl;
  int exitCode = 0;
  std::future<bool> screenshot;  // the offscreen run's picture being written

 protected:
  // What a platform does differently, around the shared turn.
  // False where the player cannot leave the game from inside it (the page: the browser does).
  virtual bool playerMayLeave() const { return true; }
  // While the app is paused, after the paused picture is shown.
  virtual void idleWhilePaused(bool /*minimised*/) {}
  // Before the ticks of a drawn frame are counted: `seconds` until the next one is due.
  virtual void untilNextTick(double /*seconds*/) {}
  // Before a frame's ticks run, and after each of them (`index` counts from 0).
  virtual void beforeTicks() {}
  virtual void afterTick(int /*index*/) {}
  // After a frame's `due` ticks have run: false when nothing new is drawn.
  virtual bool afterTicks(int /*due*/) { return true; }
  // Before the window is measured: the platform may size it first.
  virtual void fitWindow() {}
  virtual void firstFrameShown() {}

  void measure();

 private:
  static double seconds();
  void rememberWindow();
  void showPaused();
  bool tick();
  void fitToFrame();

  std::launch screenshotLaunch_;
  std::unique_ptr<FrameDrawer> drawer_;
  TickScheduler ticker_;
  bool droppedTold_ = false;
  PointerSpace space_;
  CursorState cursor_;
  bool minimised_ = false;
  bool pausedShown_ = false;
  int frames_ = 0;                      // drawn
  int ticks_ = 0;                       // run
  std::unique_ptr<DrawCounts> counts_;  // with WindowOptions::drawCounts

  // The window manager tells the window's frame (title bar, borders) a little after the window
  // is shown; once it has, the window and its frame are fitted to the usable area, so the
  // title bar and the top of the game are never off the screen. No frame told within a second:
  // there is none (no window manager), and the window stays as it was made.
  struct Fitting {
    glm::ivec2 wanted;
    ScreenArea area;
    int framesLeft = 60;
  };
  std::optional<Fitting> fitting_;
};

}  // namespace tr
