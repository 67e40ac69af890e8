#pragma once
// On the desktop the window runner and its back-ends (SDL, the GL renderer, OpenAL, rumble) are
// a module the program loads when a command opens a window, so the headless commands never load
// the window, GL and sound libraries. The module holds only that code: the engine and the game
// it runs are the program's, which exports them, so there is one of each and of their statics.
// window_module.cpp is the module's side, window_module_loader.cpp the program's.

#include <string>

namespace tr {

class Engine;
struct WindowOptions;

// What the module's entry hands the program: the runner's two calls (app/window_runner.h).
struct WindowModule {
  int (*runWindow)(Engine& engine, const WindowOptions& options);
  std::string (*openDisplay)();
};

// The module's entry, `extern "C" const WindowModule* throwrun_window_module()`, by name.
inline constexpr const char* kWindowModuleEntry = "throwrun_window_module";

}  // namespace tr
