// Whole levels from load to reload, headless at 1/60 s a frame, played through pointer input by
// the autoplayer: simulated frames per second of wall time and levels per second. Stored settings
// stay in memory so the figures are the game's, not the disk's; the trace variant adds the cost
// of writing every event.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/autoplayer.h"
#include "app/headless_runner.h"
#include "platform/core/engine.h"
#include "scenes/scene_registry.h"

namespace tr {
namespace {

void BM_WholeLevels(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool traced = state.range(1) != 0;
  const std::string tracePath =
      (std::filesystem::temp_directory_path() / "throwrun_level_bench.jsonl").string();
  long long frames = 0, played = 0;
  for (auto _ : state) {
    Engine engine;
    if (traced && !engine.trace().open(tracePath)) {
      state.SkipWithError("cannot write the trace file");
      break;
    }
    // The same levels every iteration: a fixed seed for the game and the player.
    engine.random().setSeed(6);
    registerGameScenes(engine);
    engine.loadScene(0);
    AutoplayOptions options;
    options.levels = levels;
    options.seed = 6;
    Autoplayer player(options, nullptr);
    HeadlessResult r = runHeadless(engine, INT_MAX, &player);
    if (!player.error().empty()) {
      state.SkipWithError(player.error().c_str());
      break;
    }
    frames += r.frames;
    played += static_cast<long long>(player.finished().size());
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["levels"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
  state.counters["frames_per_level"] =
      benchmark::Counter(played ? static_cast<double>(frames) / static_cast<double>(played) : 0);
  if (traced) std::remove(tracePath.c_str());
}
BENCHMARK(BM_WholeLevels)
    ->ArgsProduct({{1, 4}, {0, 1}})
    ->ArgNames({"levels", "trace"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Levels after the first: the engine and its shared assets are made, as in a long play session.
void BM_LevelsAfterTheFirst(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  long long frames = 0, played = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.random().setSeed(6);
    registerGameScenes(engine);
    engine.loadScene(0);
    AutoplayOptions warm;
    warm.levels = 1;
    warm.seed = 6;
    Autoplayer first(warm, nullptr);
    runHeadless(engine, INT_MAX, &first);
    state.ResumeTiming();
    AutoplayOptions options = warm;
    options.levels = levels;
    options.seed = 7;
    Autoplayer player(options, nullptr);
    HeadlessResult r = runHeadless(engine, INT_MAX, &player);
    if (!first.error().empty() || !player.error().empty()) {
      state.SkipWithError((first.error() + player.error()).c_str());
      break;
    }
    frames += r.frames;
    played += static_cast<long long>(player.finished().size());
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["levels"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelsAfterTheFirst)
    ->Arg(4)
    ->ArgName("levels")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tr
