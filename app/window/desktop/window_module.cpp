/*
 * Hands the loading program a pointer to one static pair of calls.
 */
#include "app/window/desktop/window_module.h"

#include "app/window_runner.h"

extern "C" __attribute__((visibility("default"))) const tr::WindowModule* throwrun_window_module() {
  static const tr::WindowModule module{&tr::runWindow, &tr::openDisplay};
  return &module;
}
