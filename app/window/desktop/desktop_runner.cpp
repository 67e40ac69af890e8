// The desktop's window runner: the window opens on the display (or offscreen for a picture)
// while a worker opens the sound device and builds the first scene, and the loop runs until
// the player leaves, pacing itself to the ticks where the display does not.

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
#include "app/start_phases.h"
#include "app/window/window_loop.h"
#include "app/window_runner.h"
#include "game/options.h"
#include "game/stored_progress.h"
#include "platform/audio/openal/openal_audio.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/device/sdl/sdl_rumble_motor.h"
#include "platform/device/vibration_device.h"

namespace tr {

namespace {

constexpr const char* kNoDisplay =
    "throwrun: no display to show the game on (set DISPLAY or WAYLAND_DISPLAY to a running one; "
    "without a display use `throwrun sim` or `--screenshot FILE`)";

bool hiddenAllowed() {
  const char* v = std::getenv(kHiddenWindowVariable);
  return v && std::strcmp(v, "1") == 0;
}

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

// The desktop's turn: the player may leave (a key, the window's close, a back no screen took),
// and the loop waits rather than draw a picture it has drawn already.
class DesktopLoop final : public WindowLoop {
 public:
  DesktopLoop(Engine& e, const WindowOptions& o) : WindowLoop(e, o, std::launch::async) {}

 protected:
  void idleWhilePaused(bool minimised) override {
    SDL_WaitEventTimeout(nullptr, minimised ? 250 : 50);
  }
  // Nothing new to show before the next tick: wait for it (a display faster than the ticks
  // would otherwise draw the same picture again).
  void untilNextTick(double wait) override {
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
};

}  // namespace

std::string openDisplay() {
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
  // The desktop entry's id, so docks match the window to the installed entry and its icon.
  // (SDL reads these from the environment when it makes the window.)
  setenv("SDL_VIDEO_X11_WMCLASS", "net.throwrun.Throwrun", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "net.throwrun.Throwrun", 0);
  if (!startSdlVideo(offscreen)) return 1;
  auto owned = std::make_unique<DesktopLoop>(engine, options);
  DesktopLoop& loop = *owned;
  SdlSession& sdl = loop.sdl;
  const bool remember = !offscreen && options.remember;
  loop.remember = remember;
  std::optional<ScreenArea> area;
  if (!offscreen && !options.size)
    area = options.usableArea ? options.usableArea() : usableDisplayArea(0);
  const WindowPlan plan = planWindow(engine, options, remember, area);

  // Offscreen runs are headless in all but the picture: no sound, no rumble. Both are there
  // before the first scene is built, as its sounds and vibration reach them.
  auto motorGuard = std::make_unique<MotorGuard>(MotorGuard{engine});
  const bool sound = !offscreen;
  if (!sound) engine.setOutputs({engine.outputs().picture, false});  // no clip is synthesised
  if (sound) {
    engine.service<VibrationDevice>().setMotor(std::make_unique<SdlRumbleMotor>());  // SDL's thread
    OpenAlAudio::quietenSoundLibraries();  // the sound device opens on the worker below
  }

  // Bringing up the window and its GL context (loading and starting the GL driver) is most of
  // a start, and opening the sound device and building the first scene most of the rest: they
  // are done on a worker meanwhile, the scene as the first part of the first frame
  // (Engine::beginFrame), after the sound it reaches as before. The engine, and the
  // process-wide object registry, are the worker's until it is done: what the window has to
  // say to the log waits for it, and the icon and the drawer (which hold engine objects) are
  // made after it. The drawable's size is known once the window is open (measure(), before
  // the frame's input); until then the scene sees the window's size in points, the same unless
  // the screen scales.
  std::vector<std::string> notes;
  std::future<void> firstScene;
  if (sound || engine.sceneLoadPending()) {
    if (!options.replaying) engine.setScreenSize(vec2(plan.size));
    firstScene = std::async(std::launch::async, [&engine, sound] {
      if (sound) engine.installService(std::make_unique<OpenAlAudio>(engine));
      if (engine.sceneLoadPending()) engine.beginFrame(kTickSeconds);
    });
  }
  auto note = [&notes](std::string line) { notes.push_back(std::move(line)); };

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (plan.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Plain pixels first. Multisampling smooths edges on a GPU but costs a software rasteriser
  // nearly twice its frame, so there it is off unless the "Multisampling" setting asks for it
  // (a sample count; 0 never; absent: 4 on a GPU, none on a software rasteriser).
  if (loop.open(plan, flags, 0)) {
    const std::string rendererName = glRendererName();
    const bool software = isSoftwareRasteriser(rendererName);
    options::setAutomaticSmoothing(!software);
    const int asked = plan.askedSamples;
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
      if (!loop.open(plan, flags, samples)) {
        std::swap(plain.window, sdl.window);
        std::swap(plain.context, sdl.context);
        SDL_GL_MakeCurrent(sdl.window, sdl.context);
        note("No " + std::to_string(samples) + "x multisampling here; plain pixels");
      }
    }
  }
  if (!loop.opened()) return 1;
  if (firstScene.valid()) {
    firstScene.get();  // what the worker threw, it throws here
    start_phases::mark("sound and first scene ready");
  }
  for (const std::string& line : notes) engine.log().write(line);
  setIcon(sdl.window);
  SDL_GL_SetSwapInterval(offscreen ? 0 : 1);  // where vsync is missing, the ticks' wait paces
  if (!loop.prepare(plan)) return 1;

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
}

}  // namespace tr
