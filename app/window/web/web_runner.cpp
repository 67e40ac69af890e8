// The browser's window runner: the page's canvas, sized by the page, and a loop the browser
// turns once an animation frame. The browser has no threads: the canvas and its context open
// first, and the first frame builds the first scene, as a headless run's does. A page is left
// by the browser (its back, closing the tab), never from inside the game.

#include <emscripten/emscripten.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "app/replay.h"
#include "app/start_phases.h"
#include "app/window/web/web_page.h"
#include "app/window/window_loop.h"
#include "app/window_runner.h"
#include "game/options.h"
#include "platform/audio/openal/openal_audio.h"
#include "platform/core/engine.h"
#include "platform/device/vibration_device.h"
#include "platform/device/web/web_vibration_motor.h"

namespace tr {

namespace {

// The page's turn: the canvas follows the page's screen, the browser's back action is the
// game's back, the recording is offered while the game is paused, and the screen stays on
// while it plays.
class PageLoop final : public WindowLoop {
 public:
  // No threads: the picture is written when it is waited for.
  PageLoop(Engine& e, const WindowOptions& o) : WindowLoop(e, o, std::launch::deferred) {}

 protected:
  bool playerMayLeave() const override { return false; }
  void beforeTicks() override {
    measure();  // the browser window may have changed size
    if (web::takeBackAction()) {
      if (!options.replaying) engine.input().backRequested();
      browserBack_ = true;
    }
  }
  // The tick that had the back action says whether a screen took it.
  void afterTick(int index) override {
    if (index == 0 && browserBack_) web::backActionDone(engine.input().backTaken());
    browserBack_ = false;
  }
  bool afterTicks(int due) override {
    offerReplay();
    web::keepScreenAwake(!engine.gamePaused());
    return due != 0;  // no tick: the canvas keeps the last picture
  }
  // The canvas takes the page's screen, whatever its shape (the UI and camera follow it).
  void fitWindow() override {
    glm::ivec2 fit = web::screenArea();
    int cw = 0, ch = 0;
    SDL_GetWindowSize(sdl.window, &cw, &ch);
    if (fit.x != cw || fit.y != ch) SDL_SetWindowSize(sdl.window, fit.x, fit.y);
  }
  void firstFrameShown() override { web::firstFrameDrawn(); }

 private:
  // The page's recording, offered while the pause panel is open: the run up to its opening.
  void offerReplay() {
    if (!options.recorder || engine.gamePaused() == replayOffered_) return;
    replayOffered_ = engine.gamePaused();
    web::offerReplay(replayOffered_ ? encodeReplay(options.recorder->replay()) : std::string());
  }

  bool browserBack_ = false;  // the page's back action, until a tick has taken it in
  bool replayOffered_ = false;
};

}  // namespace

std::string openDisplay() {
  return {};  // the page always has its canvas
}

int runWindow(Engine& engine, const WindowOptions& options) {
  const bool offscreen = !options.screenshot.empty();
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (!startSdlVideo(offscreen)) return 1;
  // The browser keeps the loop between animation frames, so it lives on the heap.
  auto owned = std::make_unique<PageLoop>(engine, options);
  PageLoop& loop = *owned;
  loop.remember = false;  // the page, not the player, sizes the canvas
  // The page fits the canvas to the browser's window itself.
  const WindowPlan plan = planWindow(engine, options, false, std::nullopt);

  auto motorGuard = std::make_unique<MotorGuard>(MotorGuard{engine});
  // Sound and vibration are there before the first scene is built, as its sounds and
  // vibration reach them; offscreen runs have neither.
  if (!offscreen) {
    engine.installService(std::make_unique<OpenAlAudio>(engine));
    engine.service<VibrationDevice>().setMotor(std::make_unique<WebVibrationMotor>());
  }

  // WebGL 2 is GLES 3.0; the page sizes the canvas, so the window is not resizable.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (plan.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The page has one canvas, and WebGL takes its antialiasing when the context is made (and
  // hides the renderer's name): one context, smoothed as the device suits unless the setting
  // says otherwise. A second window and context would take the canvas from the first.
  options::setAutomaticSmoothing(web::autoSamples() > 0);
  const int asked = plan.askedSamples;
  const int samples = std::clamp(asked < 0 ? web::autoSamples() : asked, 0, 16);
  if (!loop.open(plan, flags, samples >= 2 ? samples : 0) && samples >= 2)
    loop.open(plan, flags, 0);
  if (!loop.opened() || !loop.prepare(plan)) return 1;

  // Hidden (tab switched, phone locked) is the page's focus loss; the browser sends no frames
  // then, so the pause happens in the browser's callback, not in a frame.
  web::startPage(engine, [&loop](bool hidden) { loop.pause(hidden); });
  struct Page {
    std::unique_ptr<PageLoop> loop;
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
}

}  // namespace tr
