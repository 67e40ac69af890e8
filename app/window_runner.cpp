#include "app/window_runner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "game/stored_progress.h"
#include "platform/audio/openal/openal_audio.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/device/sdl/sdl_rumble_motor.h"
#include "platform/device/vibration_device.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/gl/gl_drawer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_events.h"

namespace tr {

namespace {

constexpr float kMaxFrameSeconds = 0.1f;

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

}  // namespace

int runWindow(Engine& engine, const WindowOptions& options) {
  const bool offscreen = !options.screenshot.empty();
  // Screenshots need no display: SDL's offscreen driver draws through EGL into a pbuffer.
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  Uint32 subsystems = SDL_INIT_VIDEO | (offscreen ? 0 : SDL_INIT_GAMECONTROLLER);
  if (SDL_Init(subsystems) != 0) {
    std::fprintf(stderr, "throwrun: cannot start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SdlSession sdl;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  // Plain pixels first. Multisampling smooths edges on a GPU but costs a software rasteriser
  // nearly twice its frame, so there it is off unless the "Multisampling" setting asks for it
  // (a sample count; 0 never; absent: 4 on a GPU, none on a software rasteriser).
  auto open = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!sdl.window) return false;
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (sdl.context) return true;
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    return false;
  };
  const bool opened = open(0);
  if (opened) {
    const std::string rendererName = glRendererName();
    const bool software = isSoftwareRasteriser(rendererName);
    const int asked = engine.settings().getInt(kMultisamplingKey.name, kMultisamplingKey.defaultValue);
    int samples = std::clamp(asked < 0 ? (software ? 0 : 4) : asked, 0, 16);
    if (samples < 2) samples = 0;
    if (software && samples == 0 && asked < 0)
      engine.log().write("Software rasteriser (" + rendererName + "): no multisampling; set \"" +
                         std::string(kMultisamplingKey.name) + "\" to 4 to smooth edges");
    if (samples > 0) {
      SdlSession plain;  // set aside; closed once the smooth window is open, else kept
      plain.quitSdl = false;
      std::swap(plain.window, sdl.window);
      std::swap(plain.context, sdl.context);
      if (!open(samples)) {
        std::swap(plain.window, sdl.window);
        std::swap(plain.context, sdl.context);
        SDL_GL_MakeCurrent(sdl.window, sdl.context);
        engine.log().write("No " + std::to_string(samples) + "x multisampling here; plain pixels");
      }
    }
  }
  SDL_GL_SetSwapInterval(offscreen ? 0 : 1);
  std::unique_ptr<FrameDrawer> drawer = makeGlDrawer();
  if (!drawer) {
    std::fprintf(stderr, "throwrun: the OpenGL context is not current: %s\n", SDL_GetError());
    return 1;
  }

  // Offscreen runs are headless in all but the picture: no sound, no rumble.
  struct MotorGuard {  // the motor holds an SDL controller: let it go before SDL quits
    Engine& engine;
    ~MotorGuard() {
      if (auto* v = engine.findService<VibrationDevice>()) v->setMotor(nullptr);
    }
  } motorGuard{engine};
  if (!offscreen) {
    engine.installService(std::make_unique<OpenAlAudio>(engine));
    engine.service<VibrationDevice>().setMotor(std::make_unique<SdlRumbleMotor>());
  }

  PointerSpace space;
  auto measure = [&] {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdl.window, &w, &h);
    SDL_GL_GetDrawableSize(sdl.window, &pw, &ph);
    space.windowPoints = vec2(std::max(w, 1), std::max(h, 1));
    space.drawablePixels = vec2(std::max(pw, 1), std::max(ph, 1));
    engine.setScreenSize(space.drawablePixels);
  };
  measure();

  auto pause = [&](bool paused) {
    engine.setApplicationPaused(paused);
    if (auto* audio = engine.findService<OpenAlAudio>()) audio->setDevicePaused(paused);
  };

  CursorState cursor;
  bool quit = false;
  bool minimised = false;
  int frames = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (windowCommandFor(e, minimised)) {
        case WindowCommand::Quit: quit = true; break;
        case WindowCommand::Pause:
          if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised = true;
          pause(true);
          break;
        case WindowCommand::Resume: minimised = false; pause(false); break;
        case WindowCommand::Resized: measure(); break;
        case WindowCommand::ToggleFullscreen: {
          bool full = SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          measure();
          break;
        }
        case WindowCommand::None: translateEvent(e, space, engine.input()); break;
      }
    }
    if (quit) break;

    // A paused app runs no frames; it waits for the window to come back.
    if (engine.applicationPaused() && !offscreen) {
      SDL_WaitEventTimeout(nullptr, minimised ? 250 : 50);
      last = SDL_GetPerformanceCounter();
      continue;
    }

    Uint64 now = SDL_GetPerformanceCounter();
    float dt = offscreen ? 1.f / 60.f
                         : std::min(kMaxFrameSeconds, static_cast<float>((now - last) / ticks));
    last = now;
    engine.runFrame(dt);
    if (options.afterFrame) options.afterFrame(engine);
    cursor.apply(engine.input());
    ++frames;

    const int w = static_cast<int>(space.drawablePixels.x), h = static_cast<int>(space.drawablePixels.y);
    drawer->draw(engine, w, h);
    if (offscreen && frames >= std::max(1, options.frames)) {
      bool saved = drawer->saveScreenshot(options.screenshot, w, h);
      if (!saved) std::fprintf(stderr, "throwrun: could not save the screenshot %s\n", options.screenshot.c_str());
      engine.settings().save();
      return saved ? 0 : 1;
    }
    SDL_GL_SwapWindow(sdl.window);
    if (options.frames > 0 && frames >= options.frames) break;
  }
  engine.settings().save();
  return 0;
}

}  // namespace tr
