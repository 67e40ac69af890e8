/*
 * Steps the engine by a constant 1/60 s without waiting, while measuring real time. An optional
 * driver acts before each frame, where it can end the run, and again after it. The summary formats
 * the result with the engine's final state.
 */
#include "app/headless_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include "platform/core/engine.h"

namespace tr {

HeadlessResult runHeadless(Engine& engine, int frames, SimDriver* driver) {
  HeadlessResult r;
  std::vector<float> frameMs;
  // An autoplay may ask for INT_MAX frames, so at most 65536 slots are reserved up front.
  frameMs.reserve(static_cast<size_t>(std::min(frames, 1 << 16)));
  auto start = std::chrono::steady_clock::now();
  for (; r.frames < frames; ++r.frames) {
    if (driver && !driver->beforeFrame(engine)) break;
    // Read before the frame, since afterwards the flag may stand for a load that frame requested.
    const bool loads = engine.sceneLoadPending();
    auto before = std::chrono::steady_clock::now();
    engine.runFrame(1.f / 60.f);
    if (!loads)
      frameMs.push_back(
          std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - before)
              .count());
    if (driver) driver->afterFrame(engine);
    if (engine.quitRequested()) {
      // The break skips the loop's increment, so the quitting frame is counted here.
      ++r.frames;
      break;
    }
  }
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!frameMs.empty()) {
    // 600 samples give 6, fewer than 200 give 1. The slowest then move to the front unsorted,
    // enough for a mean.
    const size_t worst = std::max<size_t>(1, frameMs.size() / 100);
    std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(worst), frameMs.end(),
                     std::greater<float>());
    r.worstPercentMs =
        std::accumulate(frameMs.begin(), frameMs.begin() + static_cast<long>(worst), 0.0) /
        static_cast<double>(worst);
  }
  return r;
}

std::string headlessSummary(Engine& engine, const HeadlessResult& r, const SimDriver* driver) {
  const Scene* scene = engine.scene();
  char buf[256];
  // With no frames the mean prints as 0 instead of dividing by zero.
  std::snprintf(buf, sizeof buf,
                "sim: %d frames, %.2f s simulated, scene %d \"%s\", %zu objects, %.1f ms wall "
                "(%.3f ms a frame, the worst 1%% %.3f ms)",
                r.frames, engine.time().unscaledTime, scene ? scene->buildIndex() : -1,
                scene ? scene->name().c_str() : "", scene ? scene->objectCount() : size_t{0},
                r.wallSeconds * 1000, r.frames ? r.wallSeconds * 1000 / r.frames : 0.0,
                r.worstPercentMs);
  std::string line = buf;
  if (driver) line += ", " + driver->summary(engine);
  return line;
}

}  // namespace tr
