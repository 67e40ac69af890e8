// Frame cost of the demo scene at 540 x 960 under the software rasteriser, split by stage: scene
// traversal (the draw lists), draw submission (GL calls; llvmpipe also shades vertices here) and
// rasterisation (the wait in glFinish). The engine's own frame (update, physics, particles) is
// measured apart.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/render/demo_scene.h"
#include "platform/core/engine.h"
#include "platform/render/egl/offscreen_gl.h"
#include "platform/render/gl/gl_renderer.h"

namespace tr::bench {
namespace {

constexpr int kWidth = 540, kHeight = 960;

OffscreenGl* sharedGl(benchmark::State& state) {
  static std::unique_ptr<OffscreenGl> gl;
  static std::string error;
  if (!gl && error.empty()) gl = OffscreenGl::create(kWidth, kHeight, error);
  if (!gl) state.SkipWithError(("no offscreen GL: " + error).c_str());
  return gl.get();
}

void drawDemo(benchmark::State& state, bool ui) {
  OffscreenGl* gl = sharedGl(state);
  if (!gl) return;
  gl->makeCurrent();
  const int objects = int(state.range(0));
  Engine engine;
  engine.setScreenSize(vec2(kWidth, kHeight));
  engine.addScene("demo", [&](Scene& s) { buildDemoScene(s, objects, ui); });
  engine.loadScene(0);
  engine.runFrames(10);
  GlRenderer renderer;
  renderer.setMeasureFinish(true);
  renderer.draw(engine, kWidth, kHeight);  // uploads and shader builds are not frame cost
  double traverse = 0, submit = 0, finish = 0;
  for (auto _ : state) {
    renderer.draw(engine, kWidth, kHeight);
    const auto& s = renderer.stats();
    traverse += s.traverseMs;
    submit += s.submitMs;
    finish += s.finishMs;
  }
  const double n = double(state.iterations());
  state.counters["traverse_ms"] = traverse / n;
  state.counters["submit_ms"] = submit / n;
  state.counters["raster_ms"] = finish / n;
  state.counters["draws"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
}

void BM_DrawDemoFrame(benchmark::State& state) { drawDemo(state, true); }
void BM_DrawDemoFrameNoUi(benchmark::State& state) { drawDemo(state, false); }
BENCHMARK(BM_DrawDemoFrame)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DrawDemoFrameNoUi)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene's engine frame with no drawing: what a headless run pays.
void BM_DemoEngineFrame(benchmark::State& state) {
  Engine engine;
  engine.setScreenSize(vec2(kWidth, kHeight));
  engine.addScene("demo", [&](Scene& s) { buildDemoScene(s, int(state.range(0))); });
  engine.loadScene(0);
  engine.runFrames(2);
  for (auto _ : state) engine.runFrame(1.f / 60.f);
}
BENCHMARK(BM_DemoEngineFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tr::bench
