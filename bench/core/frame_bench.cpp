// Frame cost of the engine core as the scene grows: components with and without per-frame entry
// points, routine resumes, tween steps and world-matrix updates. Each benchmark reports the cost
// per item ("per_item"), so linear growth shows as a flat column across the sizes.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"

namespace tr {
namespace {

class Ticker : public Behaviour<Ticker> {
 public:
  int ticks = 0;
  void update() override { ++ticks; }
};

class Idle : public Behaviour<Idle> {
 public:
  int value = 0;
};

void perItem(benchmark::State& state, int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// An engine whose scene holds `count` objects, each given a component by `add`.
template <class Add>
std::unique_ptr<Engine> sceneOf(int count, Add add) {
  auto engine = std::make_unique<Engine>();
  engine->addScene("bench", [count, add](Scene& s) {
    for (int i = 0; i < count; ++i) add(*s.createObject("o"));
  });
  engine->loadScene(0);
  engine->runFrames(2);
  return engine;
}

void BM_FrameWithUpdateComponents(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = sceneOf(n, [](GameObject& go) { go.addComponent<Ticker>(); });
  for (auto _ : state) engine->runFrame(1.f / 60);
  perItem(state, n);
}
BENCHMARK(BM_FrameWithUpdateComponents)->Arg(10)->Arg(1000)->Arg(100000);

void BM_FrameWithIdleComponents(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = sceneOf(n, [](GameObject& go) { go.addComponent<Idle>(); });
  for (auto _ : state) engine->runFrame(1.f / 60);
  perItem(state, n);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10)->Arg(1000)->Arg(100000);

// What one per-frame call should cost: a virtual call through a list of pointers.
void BM_VirtualCallBaseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Component>> owned;
  std::vector<Component*> list;
  for (int i = 0; i < n; ++i) {
    owned.push_back(std::make_unique<Ticker>());
    list.push_back(owned.back().get());
  }
  for (auto _ : state) {
    for (Component* c : list) c->update();
    benchmark::ClobberMemory();
  }
  perItem(state, n);
}
BENCHMARK(BM_VirtualCallBaseline)->Arg(10)->Arg(1000)->Arg(100000);

Routine everyFrame(int& resumes) {
  for (;;) {
    co_await NextFrame{};
    ++resumes;
  }
}

void BM_RoutineResumes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = sceneOf(n, [](GameObject& go) { go.addComponent<Idle>(); });
  int resumes = 0;
  for (auto& go : engine->scene()->objects())
    go->getComponent<Idle>()->startRoutine(everyFrame(resumes));
  engine->runFrame(1.f / 60);
  for (auto _ : state) engine->runFrame(1.f / 60);
  benchmark::DoNotOptimize(resumes);
  perItem(state, n);
}
BENCHMARK(BM_RoutineResumes)->Arg(10)->Arg(1000)->Arg(100000);

void BM_TweenSteps(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = sceneOf(n, [](GameObject& go) { go.addComponent<Idle>(); });
  for (auto& go : engine->scene()->objects()) {
    Idle* idle = go->getComponent<Idle>();
    // Long enough never to finish while measured.
    engine->tweens().to(*idle, 1e9f, [idle](float k) { idle->value = static_cast<int>(k * 100); });
  }
  for (auto _ : state) engine->runFrame(1.f / 60);
  perItem(state, n);
}
BENCHMARK(BM_TweenSteps)->Arg(10)->Arg(1000)->Arg(100000);

// Chains of four transforms; each iteration moves every root and reads every leaf's world
// position, so each node's world matrix is rebuilt once.
void BM_TransformWorldMatrices(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  std::vector<Transform*> roots, leaves;
  engine.addScene("bench", [&](Scene& s) {
    for (int i = 0; i < n / 4; ++i) {
      Transform* t = &s.createObject("root")->transform();
      roots.push_back(t);
      for (int d = 1; d < 4; ++d) {
        Transform* child = &s.createObject("node", t)->transform();
        child->setLocalPositionAndRotation({0, 1, 0.5f}, angleAxis(10, kUp));
        child->setLocalScale(0.9f);
        t = child;
      }
      leaves.push_back(t);
    }
  });
  engine.loadScene(0);
  engine.runFrame(1.f / 60);
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    for (Transform* r : roots) r->setLocalPosition({x, 0, 0});
    vec3 sum(0);
    for (Transform* l : leaves) sum += l->position();
    benchmark::DoNotOptimize(sum);
  }
  perItem(state, static_cast<int64_t>(roots.size()) * 4);
}
BENCHMARK(BM_TransformWorldMatrices)->Arg(12)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace tr
