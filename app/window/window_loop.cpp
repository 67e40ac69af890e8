#include "app/window/window_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/replay.h"
#include "app/start_phases.h"
#include "app/stop_signals.h"
#include "game/stored_progress.h"
#include "platform/audio/openal/openal_audio.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/device/vibration_device.h"
#include "platform/render/gl/gl_drawer.h"
#include "platform/sdl/window_events.h"

namespace tr {

namespace {

constexpr glm::ivec2 kDefaultWindow{kWindowWidthKey.defaultValue, kWindowHeightKey.defaultValue};

// The remembered window, checked: a damaged value falls back to the default.
glm::ivec2 rememberedSize(Engine& engine) {
  int w = engine.settings().getInt(kWindowWidthKey.name, kDefaultWindow.x);
  int h = engine.settings().getInt(kWindowHeightKey.name, kDefaultWindow.y);
  auto ok = [](int v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
  return ok(w) && ok(h) ? glm::ivec2(w, h) : kDefaultWindow;
}

}  // namespace

SdlSession::~SdlSession() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  if (quitSdl) SDL_Quit();
}

MotorGuard::~MotorGuard() {
  if (auto* v = engine.findService<VibrationDevice>()) v->setMotor(nullptr);
}

WindowPlan planWindow(Engine& engine, const WindowOptions& options, bool remember,
                      std::optional<ScreenArea> area) {
  const bool offscreen = !options.screenshot.empty();
  WindowPlan plan;
  // A size asked for is taken as it is, and an offscreen picture keeps its size whatever the
  // screen.
  plan.wanted = options.size.value_or(remember ? rememberedSize(engine)
                                               : options.startSize.value_or(kDefaultWindow));
  plan.area = area;
  // The frame is not known until the window is on the screen (see WindowLoop::fitToFrame).
  plan.size = area ? fitWindowSize(plan.wanted, *area, {}, kMinWindowSide) : plan.wanted;
  plan.place = area ? centreWindow(plan.size, *area, {})
                    : glm::ivec2(int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED));
  plan.fullscreen =
      !offscreen &&
      options.fullscreen.value_or(engine.settings().getInt(kWindowFullscreenKey.name,
                                                           kWindowFullscreenKey.defaultValue) == 1);
  plan.askedSamples =
      engine.settings().getInt(kMultisamplingKey.name, kMultisamplingKey.defaultValue);
  return plan;
}

bool startSdlVideo(bool offscreen) {
  Uint32 subsystems = SDL_INIT_VIDEO | (offscreen ? 0 : SDL_INIT_GAMECONTROLLER);
  if (SDL_Init(subsystems) != 0) {
    std::fprintf(stderr, "throwrun: cannot start SDL video: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  start_phases::mark("SDL video up");
  return true;
}

WindowLoop::WindowLoop(Engine& e, const WindowOptions& o, std::launch screenshotLaunch)
    : engine(e), options(o), offscreen(!o.screenshot.empty()), screenshotLaunch_(screenshotLaunch) {
  if (o.drawCounts) counts_ = std::make_unique<DrawCounts>(stderr);
}

bool WindowLoop::open(const WindowPlan& plan, Uint32 flags, int samples) {
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  sdl.window = SDL_CreateWindow(options.title.c_str(), plan.place.x, plan.place.y, plan.size.x,
                                plan.size.y, flags);
  if (!sdl.window) return false;
  sdl.context = SDL_GL_CreateContext(sdl.window);
  if (sdl.context) return true;
  SDL_DestroyWindow(sdl.window);
  sdl.window = nullptr;
  return false;
}

bool WindowLoop::opened() const {
  start_phases::mark("window and GL context open");
  if (!sdl.window) {
    std::fprintf(stderr, "throwrun: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  if (!sdl.context) {
    std::fprintf(stderr, "throwrun: cannot make an OpenGL 3.3 core context: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

bool WindowLoop::prepare(const WindowPlan& plan) {
  if (plan.area && !plan.fullscreen) fitting_ = Fitting{plan.wanted, *plan.area};
  drawer_ = makeGlDrawer();
  if (!drawer_) {
    std::fprintf(stderr, "throwrun: the OpenGL context is not current: %s\n", SDL_GetError());
    return false;
  }
  start_phases::mark("renderer made");

  // A size given for this run is the windowed size from now on, even when it starts fullscreen.
  if (remember && options.size) {
    engine.settings().setInt(kWindowWidthKey.name, options.size->x);
    engine.settings().setInt(kWindowHeightKey.name, options.size->y);
  }

  measure();
  return true;
}

double WindowLoop::seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The windowed size and the fullscreen state, as the player left them.
void WindowLoop::rememberWindow() {
  if (!remember) return;
  Uint32 f = SDL_GetWindowFlags(sdl.window);
  const bool full = f & SDL_WINDOW_FULLSCREEN_DESKTOP;
  engine.settings().setInt(kWindowFullscreenKey.name, full ? 1 : 0);
  if (full || (f & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl.window, &w, &h);
  if (w >= kMinWindowSide && h >= kMinWindowSide && w <= kMaxWindowSide && h <= kMaxWindowSide) {
    engine.settings().setInt(kWindowWidthKey.name, w);
    engine.settings().setInt(kWindowHeightKey.name, h);
  }
}

void WindowLoop::measure() {
  fitWindow();
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(sdl.window, &w, &h);
  SDL_GL_GetDrawableSize(sdl.window, &pw, &ph);
  space_.windowPoints = vec2(std::max(w, 1), std::max(h, 1));
  space_.drawablePixels = vec2(std::max(pw, 1), std::max(ph, 1));
  // A replay keeps the screen it was recorded on, which its pointer positions are about.
  if (!options.replaying) engine.setScreenSize(space_.drawablePixels);
}

void WindowLoop::pause(bool paused) {
  if (options.recorder) options.recorder->focus(!paused);
  if (!options.replaying) engine.setApplicationPaused(paused);
  if (auto* audio = engine.findService<OpenAlAudio>()) audio->setDevicePaused(paused);
  pausedShown_ = false;
}

// A paused app runs no frames, yet the window must say it is paused: the game as it stands,
// with the pause panel the pause has just opened, drawn once, and again whenever the window
// is uncovered or resized meanwhile.
void WindowLoop::showPaused() {
  if (pausedShown_ || minimised_) return;
  drawer_->draw(engine, int(space_.drawablePixels.x), int(space_.drawablePixels.y));
  SDL_GL_SwapWindow(sdl.window);
  pausedShown_ = true;
}

bool WindowLoop::step() {
  if (stopSignal()) return false;  // the caller saves and exits with the signal's code
  bool quit = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
      pausedShown_ = false;
    switch (windowCommandFor(e, minimised_)) {
      case WindowCommand::Quit: quit = true; break;
      case WindowCommand::Pause:
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          minimised_ = true;
        pause(true);
        break;
      case WindowCommand::Resume:
        minimised_ = false;
        pause(false);
        break;
      case WindowCommand::Resized:
        measure();
        pausedShown_ = false;
        break;
      case WindowCommand::ToggleFullscreen: {
        bool full = SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) rememberWindow();  // the windowed size, before it goes
        SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        measure();
        break;
      }
      case WindowCommand::Back:
        if (!options.replaying) engine.input().backRequested();
        break;
      case WindowCommand::None:
        if (!options.replaying) translateEvent(e, space_, engine.input());
        break;
    }
  }
  if (fitting_) fitToFrame();
  if (quit && playerMayLeave()) return false;

  // A paused app runs no ticks; it waits for the window to come back.
  if (engine.applicationPaused() && !offscreen) {
    showPaused();
    idleWhilePaused(minimised_);
    ticker_.restart();
    return true;
  }
  beforeTicks();

  // Offscreen, every drawn frame is one tick, so a picture is the same on any machine.
  int due = 1;
  if (!offscreen) {
    untilNextTick(ticker_.secondsToNextTick(seconds()));
    due = ticker_.ticksDue(seconds());
    if (ticker_.dropped() > 0 && !droppedTold_) {
      droppedTold_ = true;
      engine.log().write("Frames come too slowly for " +
                         std::to_string(TickScheduler::kMaxTicksPerFrame) +
                         " ticks each: the game runs slower than real time");
    }
  }
  bool ended = false;
  for (int i = 0; i < due && !ended; ++i) {
    ended = !tick();
    afterTick(i);
  }
  if (!afterTicks(due)) return true;  // the window keeps the last picture
  if (options.frames > 0 && ticks_ >= options.frames) ended = true;
  cursor_.apply(engine.input());
  ++frames_;

  const int w = static_cast<int>(space_.drawablePixels.x),
            h = static_cast<int>(space_.drawablePixels.y);
  drawer_->draw(engine, w, h);
  if (counts_) counts_->frame(drawer_->lastFrame().draws, drawer_->lastFrame().triangles);
  if (frames_ == 1) start_phases::mark("first frame drawn");
  if (offscreen && (ended || ticks_ >= std::max(1, options.frames))) {
    // Read now, written while the window closes (the runner waits for it).
    screenshot = std::async(screenshotLaunch_, drawer_->screenshotWriter(options.screenshot, w, h));
    start_phases::mark("screenshot read");
    remember = false;
    return false;
  }
  SDL_GL_SwapWindow(sdl.window);
  if (frames_ == 1) start_phases::mark("first frame shown");
  if (frames_ == 1) firstFrameShown();
  return !ended;
}

// One tick of the game: its input, the engine's frame, the watchers. False when the run ends
// with it (the driver is done, the player left, the frames asked for are run).
bool WindowLoop::tick() {
  if (options.recorder) options.recorder->beforeTick(engine);
  if (options.driver && !options.driver->beforeFrame(engine)) return false;
  if (counts_ && (ticks_ == 0 || engine.sceneLoadPending())) counts_->sceneLoaded();
  engine.runFrame(kTickSeconds);
  if (ticks_ == 0) start_phases::mark("first frame run");
  if (options.driver) options.driver->afterFrame(engine);
  if (options.afterFrame) options.afterFrame(engine);
  if (options.recorder) options.recorder->afterTick();
  ++ticks_;
  if (playerMayLeave()) {
    // A back action no screen took (no menu to open) leaves, as on a phone.
    if (engine.input().back() && !engine.input().backTaken()) return false;
    if (engine.quitRequested()) return false;
  }
  return options.frames <= 0 || ticks_ < options.frames;
}

void WindowLoop::fitToFrame() {
  WindowFrame frame;
  if (!fitting_ || --fitting_->framesLeft < 0 ||
      SDL_GetWindowBordersSize(sdl.window, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
          0) {
    fitting_.reset();
    return;
  }
  if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
  if (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) {
    fitting_.reset();  // the player has placed it already
    return;
  }
  const glm::ivec2 size = fitWindowSize(fitting_->wanted, fitting_->area, frame, kMinWindowSide);
  const glm::ivec2 place = centreWindow(size, fitting_->area, frame);
  glm::ivec2 now(0), at(0);
  SDL_GetWindowSize(sdl.window, &now.x, &now.y);
  SDL_GetWindowPosition(sdl.window, &at.x, &at.y);
  if (now != size) SDL_SetWindowSize(sdl.window, size.x, size.y);
  if (at != place) SDL_SetWindowPosition(sdl.window, place.x, place.y);
  fitting_.reset();
}

void WindowLoop::finish() {
  if (counts_) counts_->finish();
  rememberWindow();
  engine.settings().save();
}

}  // namespace tr
