// The program's side of the window module (window_module.h): the runner's calls load the module
// on first use, from where the build or the install put it beside the program, and hand over to
// it. A module that is missing or cannot be loaded is one line on standard error, and the
// window command fails with it.

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/window/desktop/window_module.h"
#include "app/window_runner.h"

namespace tr {

namespace {

struct Loaded {
  const WindowModule* module = nullptr;
  std::string error;  // why there is none
};

Loaded load() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {nullptr, "throwrun: cannot find the program's own folder: " + ec.message()};
  // THROWRUN_WINDOW_MODULE: the module's path from the program's folder, the same in the build
  // tree as installed.
  const fs::path path = (program.parent_path() / THROWRUN_WINDOW_MODULE).lexically_normal();
  if (!fs::exists(path, ec))
    return {nullptr, "throwrun: the window, renderer and sound module " + path.string() +
                         " is missing (reinstall throwrun, or build its target throwrun_window)"};
  // Bound now: a library or symbol it lacks is told here, not as a crash in the middle of a run.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return {nullptr, std::string("throwrun: cannot load the window module: ") + dlerror()};
  using Entry = const WindowModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kWindowModuleEntry));
  if (!entry) return {nullptr, "throwrun: " + path.string() + " is not throwrun's window module"};
  return {entry(), {}};
}

// Loaded once; it stays until the program exits (engine objects refer to its code).
const Loaded& module() {
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

// Not exported, unlike the rest of the program: the module has a runWindow and an openDisplay of
// its own, which its entry hands over, and an exported one here would take their place there.
__attribute__((visibility("hidden"))) int runWindow(Engine& engine, const WindowOptions& options) {
  const Loaded& m = module();
  if (!m.module) {
    std::fprintf(stderr, "%s\n", m.error.c_str());
    return 1;
  }
  return m.module->runWindow(engine, options);
}

__attribute__((visibility("hidden"))) std::string openDisplay() {
  const Loaded& m = module();
  return m.module ? m.module->openDisplay() : m.error;
}

}  // namespace tr
