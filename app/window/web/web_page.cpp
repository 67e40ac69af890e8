#include "app/window/web/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "scenes/game_scene.h"

namespace tr::web {

namespace {

std::function<void(bool)> g_setHidden;
bool g_hidden = false, g_covered = false;

// The game pauses while the page is hidden or covers it, and goes on when neither holds.
void showGame() {
  if (g_setHidden) g_setHidden(g_hidden || g_covered);
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  g_hidden = e->hidden != 0;
  showGame();
  // The tab may be closed while hidden: what the pause flushed must reach IndexedDB now.
  EM_ASM({
    if (Module.throwrunStore) Module.throwrunStore();
  });
  return EM_FALSE;
}

// What the page changes in the game: the loading bar it filled goes on in the first level's,
// and there is no quit (a page is left by the browser: its back, or closing the tab).
void startPageLayout(Engine& engine) {
  const double loaded =
      EM_ASM_DOUBLE({ return Module.throwrunLoaded ? Module.throwrunLoaded() : 0; });
  engine.installService(std::make_unique<LoadingHeadStart>(static_cast<float>(loaded)));
  engine.setCanQuit(false);
}

}  // namespace

}  // namespace tr::web

// Called by the page (web/index.html) when a panel of its own covers the game or goes.
extern "C" EMSCRIPTEN_KEEPALIVE void throwrun_page_covered(int covered) {
  tr::web::g_covered = covered != 0;
  tr::web::showGame();
}

namespace tr::web {

glm::ivec2 screenArea() {
  const int w = EM_ASM_INT({ return Module.throwrunScreenSize().w; });
  const int h = EM_ASM_INT({ return Module.throwrunScreenSize().h; });
  return {std::max(1, w), std::max(1, h)};
}

int autoSamples() { return emscripten_get_device_pixel_ratio() > 2 ? 0 : 4; }

void startPage(Engine& engine, std::function<void(bool hidden)> setHidden) {
  g_setHidden = std::move(setHidden);
  startPageLayout(engine);
  // SDL listens for visibility too; this replaces its listener, which could only queue an event
  // for a frame that does not come while the page is hidden.
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  engine.settings().setWrittenListener([] {
    EM_ASM({
      if (Module.throwrunStore) Module.throwrunStore();
    });
  });
  // Sound starts on the first gesture (web/pre.js).
  EM_ASM({ Module.throwrunUnlockAudio(); });
  EM_ASM({ Module.throwrunCatchBack(); });
}

bool takeBackAction() {
  return EM_ASM_INT({ return Module.throwrunTakeBack(); }) != 0;
}

void backActionDone(bool taken) {
  EM_ASM({ Module.throwrunBackDone($0); }, taken ? 1 : 0);
}

void firstFrameDrawn() {
  EM_ASM({
    if (Module.throwrunFirstFrame) Module.throwrunFirstFrame();
  });
}

void offerReplay(const std::string& bytes) {
  EM_ASM(
      {
        if (Module.throwrunOfferReplay) Module.throwrunOfferReplay(HEAPU8.slice($0, $0 + $1));
      },
      bytes.data(), bytes.size());
}

void keepScreenAwake(bool on) {
  static int shown = -1;
  if (shown == static_cast<int>(on)) return;
  shown = on ? 1 : 0;
  EM_ASM(
      {
        if (Module.throwrunKeepAwake) Module.throwrunKeepAwake($0);
      },
      shown);
}

}  // namespace tr::web
