/*
 * Steps an engine frame by frame and measures what the frames cost. Each round of runHeadless
 * checks for a stop signal, asks the driver whether to go on, times engine.runFrame alone and then
 * lets the driver see the outcome. Times of frames without a load go into WorstFrames, which
 * yields the slow tail at the end, and headlessSummary turns the result into text.
 */
#include "app/headless_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/stop_signals.h"
#include "platform/core/engine.h"

namespace tr {
namespace {

constexpr double kLowestMs = 1e-3, kHighestMs = 1e5;

int bucketOf(double ms) {
  if (!(ms > kLowestMs)) return 0;  // NaN too
  constexpr double kLast = WorstFrames::kBuckets - 1;
  // The eight decades share 4095 steps, so 1 ms, three decades up, comes to 4095 * 3 / 8 = 1535.6
  // and lands in bucket 1535. The min below keeps longer times in the last bucket.
  static const double perLog = kLast / std::log(kHighestMs / kLowestMs);
  return static_cast<int>(std::min(std::log(ms / kLowestMs) * perLog, kLast));
}

}  // namespace

void WorstFrames::add(float ms) {
  const int b = bucketOf(ms);
  ++counts_[static_cast<size_t>(b)];
  sums_[static_cast<size_t>(b)] += ms;
  ++count_;
}

double WorstFrames::worstPercentMs() const {
  if (count_ == 0) return 0;
  // Rounds down but not to zero: 250 frames give 2, and 50 give 1.
  const int64_t worst = std::max<int64_t>(1, count_ / 100);
  int64_t taken = 0;
  double sum = 0;
  for (int b = kBuckets - 1; b >= 0 && taken < worst; --b) {
    const int64_t n = counts_[static_cast<size_t>(b)];
    if (n == 0) continue;
    const int64_t use = std::min(n, worst - taken);
    // With one frame still to take from a bucket of 3 frames that sums to 30 ms, 10 ms is added.
    sum += use == n
               ? sums_[static_cast<size_t>(b)]
               : sums_[static_cast<size_t>(b)] * static_cast<double>(use) / static_cast<double>(n);
    taken += use;
  }
  return sum / static_cast<double>(worst);
}

HeadlessResult runHeadless(Engine& engine, int frames, SimDriver* driver) {
  HeadlessResult r;
  WorstFrames frameTimes;
  int loadsSeen = 0;
  auto start = std::chrono::steady_clock::now();
  for (; r.frames < frames; ++r.frames) {
    if ((r.stoppedBy = stopSignal()) != 0) break;
    if (driver && !driver->beforeFrame(engine)) break;
    // Asked before the frame runs, since runFrame can change the answer.
    const bool loads = engine.sceneLoadPending();
    auto before = std::chrono::steady_clock::now();
    engine.runFrame(1.f / 60.f);
    const float ms =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - before).count();
    if (!loads) frameTimes.add(ms);
    else if (loadsSeen++ > 0) r.slowestReloadMs = std::max(r.slowestReloadMs, double{ms});
    if (driver) driver->afterFrame(engine);
    if (engine.quitRequested()) {
      // The break skips the loop's own increment, so the frame just finished is counted here.
      ++r.frames;
      break;
    }
  }
  // Taken before afterRun, so the driver's closing work stays out of the wall time, while its work
  // around each frame is included.
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.worstPercentMs = frameTimes.worstPercentMs();
  if (driver) driver->afterRun(engine);
  return r;
}

std::string headlessSummary(Engine& engine, const HeadlessResult& r, const SimDriver* driver) {
  const Scene* scene = engine.scene();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "sim: %d frames, %.2f s simulated, scene %d \"%s\", %zu objects, %.1f ms wall "
                "(%.3f ms a frame, the worst 1%% %.3f ms, the slowest reload %.1f ms)",
                r.frames, engine.time().unscaledTime, scene ? scene->buildIndex() : -1,
                scene ? scene->name().c_str() : "", scene ? scene->objectCount() : size_t{0},
                r.wallSeconds * 1000, r.frames ? r.wallSeconds * 1000 / r.frames : 0.0,
                r.worstPercentMs, r.slowestReloadMs);
  // The driver's part is joined outside the fixed buffer, so the buffer's limit of 255 characters
  // does not cut it.
  std::string line = buf;
  if (driver) line += ", " + driver->summary(engine);
  return line;
}

}  // namespace tr
