#include "app/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/settings.h"

namespace tr::web {

namespace {

std::function<void(bool)> g_setHidden;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (g_setHidden) g_setHidden(e->hidden != 0);
  // The tab may be closed while hidden: what the pause flushed must reach IndexedDB now.
  EM_ASM({
    if (Module.throwrunStore) Module.throwrunStore();
  });
  return EM_FALSE;
}

}  // namespace

glm::ivec2 fitCanvas(int aspectWidth, int aspectHeight) {
  const double w = EM_ASM_DOUBLE({ return window.innerWidth; });
  const double h = EM_ASM_DOUBLE({ return window.innerHeight; });
  const double scale = std::min(w / aspectWidth, h / aspectHeight);
  return {std::max(1, static_cast<int>(aspectWidth * scale)),
          std::max(1, static_cast<int>(aspectHeight * scale))};
}

int autoSamples() { return emscripten_get_device_pixel_ratio() > 2 ? 0 : 4; }

void startPage(Engine& engine, std::function<void(bool hidden)> setHidden) {
  g_setHidden = std::move(setHidden);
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

}  // namespace tr::web
