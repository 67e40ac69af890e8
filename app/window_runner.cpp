#include "app/window_runner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_icon.h"
#include "app/draw_counts.h"
#include "app/replay.h"
#include "app/start_phases.h"
#include "app/stop_signals.h"
#include "app/tick_scheduler.h"
#include "game/options.h"
#include "game/stored_progress.h"
#include "platform/audio/openal/openal_audio.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include "app/web_page.h"
#include "platform/device/web/web_vibration_motor.h"
#else
#include "platform/device/sdl/sdl_rumble_motor.h"
#endif
#include "platform/device/vibration_device.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/gl/gl_drawer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_events.h"

namespace tr {

namespace {

#if defined(__EMSCRIPTEN__)
constexpr auto kScreenshotLaunch = std::launch::deferred;  // no threads: written when waited for
#else
constexpr auto kScreenshotLaunch = std::launch::async;
#endif
constexpr glm::ivec2 kDefaultWindow{kWindowWidthKey.defaultValue, kWindowHeightKey.defaultValue};

#if !defined(__EMSCRIPTEN__)
constexpr const char* kNoDisplay =
    "throwrun: no display to show the game on (set DISPLAY or WAYLAND_DISPLAY to a running one; "
    "without a display use `throwrun sim` or `--screenshot FILE`)";

bool hiddenAllowed() {
  const char* v = std::getenv(kHiddenWindowVariable);
  return v && std::strcmp(v, "1") == 0;
}
#endif

// The remembered window, checked: a damaged value falls back to the default.
glm::ivec2 rememberedSize(Engine& engine) {
  int w = engine.settings().getInt(kWindowWidthKey.name, kDefaultWindow.x);
  int h = engine.settings().getInt(kWindowHeightKey.name, kDefaultWindow.y);
  auto ok = [](int v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
  return ok(w) && ok(h) ? glm::ivec2(w, h) : kDefaultWindow;
}

#if !defined(__EMSCRIPTEN__)
void setIcon(SDL_Window* window) {
  Texture icon = paintAppIcon(64);
  std::vector<uint8_t> rows(icon.pixels().size());
  const size_t row = static_cast<size_t>(icon.width()) * 4;
  for (int y = 0; y < icon.height(); ++y)  // SDL wants the top row first
    std::memcpy(rows.data() + row * static_cast<size_t>(y),
                icon.pixels().data() + row * static_cast<size_t>(icon.height() - 1 - y), row);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      rows.data(), icon.width(), icon.height(), 32, static_cast<int>(row), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}
#endif

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool quitSdl = true;
  ~SdlSession() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (quitSdl) SDL_Quit();
  }
};

#if !defined(__EMSCRIPTEN__)
std::string glRendererName() {
  using GetStringFn = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool isSoftwareRasteriser(const std::string& renderer) {
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (renderer.find(soft) != std::string::npos) return true;
  return false;
}
#endif

}  // namespace

// One window session; step() runs one turn of the loop. The desktop calls it until it says stop;
// in the browser the page calls it once an animation frame, as nothing may block there.
struct WindowLoop {
  Engine& engine;
  WindowOptions options;
  bool offscreen = false, remember = false;
  SdlSession sdl;
  std::unique_ptr<FrameDrawer> drawer;
  TickScheduler ticker;
  bool droppedTold = false;
  PointerSpace space;
  CursorState cursor;
  bool minimised = false;
  int frames = 0;  // drawn
  int ticks = 0;   // run
  int exitCode = 0;
  std::future<bool> screenshot;        // the offscreen run's picture being written
  std::unique_ptr<DrawCounts> counts;  // with WindowOptions::drawCounts
  bool browserBack = false;            // the page's back action, until a tick has taken it in
  bool replayOffered = false;

  WindowLoop(Engine& e, const WindowOptions& o)
      : engine(e), options(o), offscreen(!o.screenshot.empty()) {
    if (o.drawCounts) counts = std::make_unique<DrawCounts>(stderr);
  }

  static double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The windowed size and the fullscreen state, as the player left them.
  void rememberWindow() {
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

  void measure() {
#if defined(__EMSCRIPTEN__)
    // The canvas takes the page's screen, whatever its shape (the UI and camera follow it).
    glm::ivec2 fit = web::screenArea();
    int cw = 0, ch = 0;
    SDL_GetWindowSize(sdl.window, &cw, &ch);
    if (fit.x != cw || fit.y != ch) SDL_SetWindowSize(sdl.window, fit.x, fit.y);
#endif
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdl.window, &w, &h);
    SDL_GL_GetDrawableSize(sdl.window, &pw, &ph);
    space.windowPoints = vec2(std::max(w, 1), std::max(h, 1));
    space.drawablePixels = vec2(std::max(pw, 1), std::max(ph, 1));
    // A replay keeps the screen it was recorded on, which its pointer positions are about.
    if (!options.replaying) engine.setScreenSize(space.drawablePixels);
  }

  // The window's or the page's focus. A replay brings its own: the real one only pauses sound.
  void pause(bool paused) {
    if (options.recorder) options.recorder->focus(!paused);
    if (!options.replaying) engine.setApplicationPaused(paused);
    if (auto* audio = engine.findService<OpenAlAudio>()) audio->setDevicePaused(paused);
    pausedShown = false;
  }

  // A paused app runs no frames, yet the window must say it is paused: the game as it stands,
  // with the pause panel the pause has just opened, drawn once, and again whenever the window
  // is uncovered or resized meanwhile.
  bool pausedShown = false;
  void showPaused() {
    if (pausedShown || minimised) return;
    drawer->draw(engine, int(space.drawablePixels.x), int(space.drawablePixels.y));
    SDL_GL_SwapWindow(sdl.window);
    pausedShown = true;
  }

  // False when the loop is over; exitCode then says how.
  bool step() {
    if (stopSignal()) return false;  // the caller saves and exits with the signal's code
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
        pausedShown = false;
      switch (windowCommandFor(e, minimised)) {
        case WindowCommand::Quit: quit = true; break;
        case WindowCommand::Pause:
          if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            minimised = true;
          pause(true);
          break;
        case WindowCommand::Resume:
          minimised = false;
          pause(false);
          break;
        case WindowCommand::Resized:
          measure();
          pausedShown = false;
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
          if (!options.replaying) translateEvent(e, space, engine.input());
          break;
      }
    }
    if (fitting) fitToFrame();
#if defined(__EMSCRIPTEN__)
    quit = false;  // a page is left by the browser, not by a key or a back action
#endif
    if (quit) return false;

    // A paused app runs no ticks; it waits for the window to come back.
    if (engine.applicationPaused() && !offscreen) {
      showPaused();
#if !defined(__EMSCRIPTEN__)
      SDL_WaitEventTimeout(nullptr, minimised ? 250 : 50);
#endif
      ticker.restart();
      return true;
    }
#if defined(__EMSCRIPTEN__)
    measure();  // the browser window may have changed size
    if (web::takeBackAction()) {
      if (!options.replaying) engine.input().backRequested();
      browserBack = true;
    }
#endif

    // Offscreen, every drawn frame is one tick, so a picture is the same on any machine.
    int due = 1;
    if (!offscreen) {
#if !defined(__EMSCRIPTEN__)
      // Nothing new to show before the next tick: wait for it (a display faster than the ticks
      // would otherwise draw the same picture again).
      if (double wait = ticker.secondsToNextTick(seconds()); wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
#endif
      due = ticker.ticksDue(seconds());
      if (ticker.dropped() > 0 && !droppedTold) {
        droppedTold = true;
        engine.log().write("Frames come too slowly for " +
                           std::to_string(TickScheduler::kMaxTicksPerFrame) +
                           " ticks each: the game runs slower than real time");
      }
    }
    bool ended = false;
    for (int i = 0; i < due && !ended; ++i) {
      ended = !tick();
#if defined(__EMSCRIPTEN__)
      // The tick that had the back action says whether a screen took it.
      if (i == 0 && browserBack) web::backActionDone(engine.input().backTaken());
      browserBack = false;
#endif
    }
#if defined(__EMSCRIPTEN__)
    offerReplay();
    web::keepScreenAwake(!engine.gamePaused());
    if (due == 0) return true;  // the canvas keeps the last picture
#endif
    if (options.frames > 0 && ticks >= options.frames) ended = true;
    cursor.apply(engine.input());
    ++frames;

    const int w = static_cast<int>(space.drawablePixels.x),
              h = static_cast<int>(space.drawablePixels.y);
    drawer->draw(engine, w, h);
    if (counts) counts->frame(drawer->lastFrame().draws, drawer->lastFrame().triangles);
    if (frames == 1) start_phases::mark("first frame drawn");
    if (offscreen && (ended || ticks >= std::max(1, options.frames))) {
      // Read now, written while the window closes (runWindow waits for it).
      screenshot =
          std::async(kScreenshotLaunch, drawer->screenshotWriter(options.screenshot, w, h));
      start_phases::mark("screenshot read");
      remember = false;
      return false;
    }
    SDL_GL_SwapWindow(sdl.window);
    if (frames == 1) start_phases::mark("first frame shown");
#if defined(__EMSCRIPTEN__)
    if (frames == 1) web::firstFrameDrawn();
    if (ended) return false;
#else
    if (quit || ended) return false;
#endif
    return true;
  }

#if defined(__EMSCRIPTEN__)
  // The page's recording, offered while the pause panel is open: the run up to its opening.
  void offerReplay() {
    if (!options.recorder || engine.gamePaused() == replayOffered) return;
    replayOffered = engine.gamePaused();
    web::offerReplay(replayOffered ? encodeReplay(options.recorder->replay()) : std::string());
  }
#endif

  // One tick of the game: its input, the engine's frame, the watchers. False when the run ends
  // with it (the driver is done, the player left, the frames asked for are run).
  bool tick() {
    if (options.recorder) options.recorder->beforeTick(engine);
    if (options.driver && !options.driver->beforeFrame(engine)) return false;
    if (counts && (ticks == 0 || engine.sceneLoadPending())) counts->sceneLoaded();
    engine.runFrame(kTickSeconds);
    if (ticks == 0) start_phases::mark("first frame run");
    if (options.driver) options.driver->afterFrame(engine);
    if (options.afterFrame) options.afterFrame(engine);
    if (options.recorder) options.recorder->afterTick();
    ++ticks;
#if !defined(__EMSCRIPTEN__)
    // A back action no screen took (no menu to open) leaves, as on a phone.
    if (engine.input().back() && !engine.input().backTaken()) return false;
    if (engine.quitRequested()) return false;
#endif
    return options.frames <= 0 || ticks < options.frames;
  }

  // The window manager tells the window's frame (title bar, borders) a little after the window
  // is shown; once it has, the window and its frame are fitted to the usable area, so the
  // title bar and the top of the game are never off the screen. No frame told within a second:
  // there is none (no window manager), and the window stays as it was made.
  struct Fitting {
    glm::ivec2 wanted;
    ScreenArea area;
    int framesLeft = 60;
  };
  std::optional<Fitting> fitting;
  void fitToFrame() {
    WindowFrame frame;
    if (!fitting || --fitting->framesLeft < 0 ||
        SDL_GetWindowBordersSize(sdl.window, &frame.top, &frame.left, &frame.bottom,
                                 &frame.right) != 0) {
      fitting.reset();
      return;
    }
    if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
    if (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) {
      fitting.reset();  // the player has placed it already
      return;
    }
    const glm::ivec2 size = fitWindowSize(fitting->wanted, fitting->area, frame, kMinWindowSide);
    const glm::ivec2 place = centreWindow(size, fitting->area, frame);
    glm::ivec2 now(0), at(0);
    SDL_GetWindowSize(sdl.window, &now.x, &now.y);
    SDL_GetWindowPosition(sdl.window, &at.x, &at.y);
    if (now != size) SDL_SetWindowSize(sdl.window, size.x, size.y);
    if (at != place) SDL_SetWindowPosition(sdl.window, place.x, place.y);
    fitting.reset();
  }

  // After the last step.
  void finish() {
    if (counts) counts->finish();
    rememberWindow();
    engine.settings().save();
  }
};

std::string openDisplay() {
#if defined(__EMSCRIPTEN__)
  return {};  // the page always has its canvas
#else
  if (SDL_WasInit(SDL_INIT_VIDEO)) return {};
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const bool x11 = std::getenv("DISPLAY"), wayland = std::getenv("WAYLAND_DISPLAY");
    if (!x11 && !wayland && !hiddenAllowed()) return kNoDisplay;
    // Probing a Wayland that is not there prints a line of its own before failing.
    if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return std::string(kNoDisplay) + ": " + SDL_GetError();
  // Without a display SDL falls back to drivers that show nothing; the game would run unseen
  // for ever.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool hiddenDriver =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (hiddenDriver && !hiddenAllowed()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return kNoDisplay;
  }
  return {};
#endif
}

int runWindow(Engine& engine, const WindowOptions& options) {
  const bool offscreen = !options.screenshot.empty();
  // Screenshots need no display: SDL's offscreen driver draws through EGL into a pbuffer.
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (!offscreen) {
    if (std::string why = openDisplay(); !why.empty()) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 1;
    }
  }
#if !defined(__EMSCRIPTEN__)
  // The desktop entry's id, so docks match the window to the installed entry and its icon.
  // (SDL reads these from the environment when it makes the window.)
  setenv("SDL_VIDEO_X11_WMCLASS", "net.throwrun.Throwrun", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "net.throwrun.Throwrun", 0);
#endif
  Uint32 subsystems = SDL_INIT_VIDEO | (offscreen ? 0 : SDL_INIT_GAMECONTROLLER);
  if (SDL_Init(subsystems) != 0) {
    std::fprintf(stderr, "throwrun: cannot start SDL video: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  start_phases::mark("SDL video up");
  // The browser keeps the loop between animation frames, so it lives on the heap.
  auto owned = std::make_unique<WindowLoop>(engine, options);
  WindowLoop& loop = *owned;
  SdlSession& sdl = loop.sdl;
#if defined(__EMSCRIPTEN__)
  const bool remember = false;  // the page, not the player, sizes the canvas
#else
  const bool remember = !offscreen && options.remember;
#endif
  loop.remember = remember;
  // What the window would be on a screen of any size; a size asked for is taken as it is, and
  // an offscreen picture keeps its size whatever the screen.
  const glm::ivec2 wanted = options.size.value_or(
      remember ? rememberedSize(engine) : options.startSize.value_or(kDefaultWindow));
  std::optional<ScreenArea> area;
#if !defined(__EMSCRIPTEN__)  // the page fits the canvas to the browser's window itself
  if (!offscreen && !options.size)
    area = options.usableArea ? options.usableArea() : usableDisplayArea(0);
#endif
  // The frame is not known until the window is on the screen (see WindowLoop::fitToFrame).
  const glm::ivec2 size = area ? fitWindowSize(wanted, *area, {}, kMinWindowSide) : wanted;
  const glm::ivec2 place =
      area ? centreWindow(size, *area, {})
           : glm::ivec2(int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED));
  const bool fullscreen =
      !offscreen &&
      options.fullscreen.value_or(engine.settings().getInt(kWindowFullscreenKey.name,
                                                           kWindowFullscreenKey.defaultValue) == 1);
  const int asked =
      engine.settings().getInt(kMultisamplingKey.name, kMultisamplingKey.defaultValue);

  // Offscreen runs are headless in all but the picture: no sound, no rumble. Both are there
  // before the first scene is built, as its sounds and vibration reach them.
  struct MotorGuard {  // the motor holds an SDL controller: let it go before SDL quits
    Engine& engine;
    ~MotorGuard() {
      if (auto* v = engine.findService<VibrationDevice>()) v->setMotor(nullptr);
    }
  };
  auto motorGuard = std::make_unique<MotorGuard>(MotorGuard{engine});
  const bool sound = !offscreen;
  if (!sound) engine.setOutputs({engine.outputs().picture, false});  // no clip is synthesised
  if (sound) {
#if defined(__EMSCRIPTEN__)
    engine.installService(std::make_unique<OpenAlAudio>(engine));
    engine.service<VibrationDevice>().setMotor(std::make_unique<WebVibrationMotor>());
#else
    engine.service<VibrationDevice>().setMotor(std::make_unique<SdlRumbleMotor>());  // SDL's thread
    OpenAlAudio::quietenSoundLibraries();  // the sound device opens on the worker below
#endif
  }

#if !defined(__EMSCRIPTEN__)
  // Bringing up the window and its GL context (loading and starting the GL driver) is most of
  // a start, and opening the sound device and building the first scene most of the rest: they
  // are done on a worker meanwhile, the scene as the first part of the first frame
  // (Engine::beginFrame), after the sound it reaches as before. The engine, and the
  // process-wide object registry, are the worker's until it is done: what the window has to
  // say to the log waits for it, and the icon and the drawer (which hold engine objects) are
  // made after it. The drawable's size is known once the window is open (measure(), before
  // the frame's input); until then the scene sees the window's size in points, the same unless
  // the screen scales. The browser build has no threads: there the first frame builds it.
  std::vector<std::string> notes;
  std::future<void> firstScene;
  if (sound || engine.sceneLoadPending()) {
    if (!options.replaying) engine.setScreenSize(vec2(size));
    firstScene = std::async(std::launch::async, [&engine, sound] {
      if (sound) engine.installService(std::make_unique<OpenAlAudio>(engine));
      if (engine.sceneLoadPending()) engine.beginFrame(kTickSeconds);
    });
  }
  auto note = [&notes](std::string line) { notes.push_back(std::move(line)); };
#endif

#if defined(__EMSCRIPTEN__)
  // WebGL 2 is GLES 3.0; the page sizes the canvas, so the window is not resizable.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Plain pixels first. Multisampling smooths edges on a GPU but costs a software rasteriser
  // nearly twice its frame, so there it is off unless the "Multisampling" setting asks for it
  // (a sample count; 0 never; absent: 4 on a GPU, none on a software rasteriser).
  auto open = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    sdl.window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, size.x, size.y, flags);
    if (!sdl.window) return false;
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (sdl.context) return true;
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    return false;
  };
#if defined(__EMSCRIPTEN__)
  // The page has one canvas, and WebGL takes its antialiasing when the context is made (and
  // hides the renderer's name): one context, smoothed as the device suits unless the setting
  // says otherwise. A second window and context, as below, would take the canvas from the first.
  options::setAutomaticSmoothing(web::autoSamples() > 0);
  const int webSamples = std::clamp(asked < 0 ? web::autoSamples() : asked, 0, 16);
  if (!open(webSamples >= 2 ? webSamples : 0) && webSamples >= 2) open(0);
#else
  if (open(0)) {
    const std::string rendererName = glRendererName();
    const bool software = isSoftwareRasteriser(rendererName);
    options::setAutomaticSmoothing(!software);
    int samples = std::clamp(asked < 0 ? (software ? 0 : 4) : asked, 0, 16);
    if (samples < 2) samples = 0;
    if (software)  // the renderer takes its lighter shading path by itself
      note("Software rasteriser (" + rendererName + "): lighter shading" +
           (samples == 0 ? ", no multisampling (set \"" + std::string(kMultisamplingKey.name) +
                               "\" to 4 to smooth edges)"
                         : ""));
    if (samples > 0) {
      SdlSession plain;  // set aside; closed once the smooth window is open, else kept
      plain.quitSdl = false;
      std::swap(plain.window, sdl.window);
      std::swap(plain.context, sdl.context);
      if (!open(samples)) {
        std::swap(plain.window, sdl.window);
        std::swap(plain.context, sdl.context);
        SDL_GL_MakeCurrent(sdl.window, sdl.context);
        note("No " + std::to_string(samples) + "x multisampling here; plain pixels");
      }
    }
  }
#endif
  start_phases::mark("window and GL context open");
  if (!sdl.window) {
    std::fprintf(stderr, "throwrun: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  if (!sdl.context) {
    std::fprintf(stderr, "throwrun: cannot make an OpenGL 3.3 core context: %s\n", SDL_GetError());
    return 1;
  }
#if !defined(__EMSCRIPTEN__)
  if (firstScene.valid()) {
    firstScene.get();  // what the worker threw, it throws here
    start_phases::mark("sound and first scene ready");
  }
  for (const std::string& line : notes) engine.log().write(line);
#endif
#if !defined(__EMSCRIPTEN__)  // the browser's animation frames pace the page
  setIcon(sdl.window);
  SDL_GL_SetSwapInterval(offscreen ? 0 : 1);  // where vsync is missing, the ticks' wait paces
#endif
  if (area && !fullscreen) loop.fitting = WindowLoop::Fitting{wanted, *area};
  loop.drawer = makeGlDrawer();
  if (!loop.drawer) {
    std::fprintf(stderr, "throwrun: the OpenGL context is not current: %s\n", SDL_GetError());
    return 1;
  }
  start_phases::mark("renderer made");

  // A size given for this run is the windowed size from now on, even when it starts fullscreen.
  if (remember && options.size) {
    engine.settings().setInt(kWindowWidthKey.name, options.size->x);
    engine.settings().setInt(kWindowHeightKey.name, options.size->y);
  }

  loop.measure();

#if defined(__EMSCRIPTEN__)
  // Hidden (tab switched, phone locked) is the page's focus loss; the browser sends no frames
  // then, so the pause happens in the browser's callback, not in a frame.
  web::startPage(engine, [&loop](bool hidden) { loop.pause(hidden); });
  struct Page {
    std::unique_ptr<WindowLoop> loop;
    std::unique_ptr<MotorGuard> motorGuard;
    std::shared_ptr<void> keepAlive;
  };
  auto* page =
      new Page{std::move(owned), std::move(motorGuard), options.keepAlive};  // as long as the page
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* p = static_cast<Page*>(arg);
        if (!p->loop->step()) {
          p->loop->finish();
          emscripten_cancel_main_loop();
        }
      },
      page, 0, 1);
  return 0;  // not reached: the browser runs the loop from here on
#else
  while (loop.step()) {
  }
  loop.finish();
  int code = loop.exitCode;
  std::future<bool> screenshot = std::move(loop.screenshot);
  motorGuard.reset();
  owned.reset();  // the window and its GL context close while the picture is written
  if (screenshot.valid()) {
    const bool saved = screenshot.get();
    start_phases::mark("screenshot saved");
    if (!saved)
      std::fprintf(stderr, "throwrun: could not save the screenshot %s\n",
                   options.screenshot.c_str());
    if (!saved) code = 1;
  }
  return code;
#endif
}

}  // namespace tr
