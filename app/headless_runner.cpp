#include "app/headless_runner.h"

#include <chrono>
#include <cstdio>

#include "platform/core/engine.h"

namespace tr {

HeadlessResult runHeadless(Engine& engine, int frames, SimDriver* driver) {
  HeadlessResult r;
  auto start = std::chrono::steady_clock::now();
  for (; r.frames < frames; ++r.frames) {
    if (driver && !driver->beforeFrame(engine)) break;
    engine.runFrame(1.f / 60.f);
    if (driver) driver->afterFrame(engine);
    if (engine.quitRequested()) {
      ++r.frames;
      break;
    }
  }
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

std::string headlessSummary(Engine& engine, const HeadlessResult& r, const SimDriver* driver) {
  const Scene* scene = engine.scene();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "sim: %d frames, %.2f s simulated, scene %d \"%s\", %zu objects, %.1f ms wall "
                "(%.3f ms a frame)",
                r.frames, engine.time().unscaledTime, scene ? scene->buildIndex() : -1,
                scene ? scene->name().c_str() : "", scene ? scene->objectCount() : size_t{0},
                r.wallSeconds * 1000, r.frames ? r.wallSeconds * 1000 / r.frames : 0.0);
  std::string line = buf;
  if (driver) line += ", " + driver->summary(engine);
  return line;
}

}  // namespace tr
