// Cost of one dent: a hit on a static sphere with a Deformable walks every vertex, stores them,
// hands the mesh to its collider and recalculates normals and bounds. Reported per vertex, for meshes
// of growing size, beside a hit below the impulse threshold (which costs only the test).
#include <benchmark/benchmark.h>

#include "course/deformable.h"
#include "platform/core/collision.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/mesh_renderer.h"

namespace tr {
namespace {

struct DentScene {
  Engine engine;
  Deformable* deformable = nullptr;
  size_t vertices = 0;

  explicit DentScene(int rings) {
    engine.addScene("dent", [&](Scene& s) {
      GameObject* go = s.createObject("Dentable");
      MeshBuilder b;
      b.sphere(1.f, rings * 2, rings);
      Mesh& mesh = b.build(s.assets(), "Sphere");
      go->addComponent<MeshFilter>()->sharedMesh = Ref<Mesh>(mesh);
      go->addComponent<MeshRenderer>();
      go->addComponent<MeshCollider>()->sharedMesh = Ref<Mesh>(mesh);
      deformable = go->addComponent<Deformable>();
    });
    engine.loadScene(0);
    engine.runFrame(1.f / 60.f);  // takes the mesh copy before the first frame
    vertices = deformable->m->vertices().size();
  }

  Collision hit(float impulse) const {
    Collision c;
    ContactPoint p;
    p.point = vec3(0, 1, 0);
    p.normal = vec3(0, -1, 0);
    c.contacts.push_back(p);
    c.impulse = vec3(0, impulse, 0);
    return c;
  }
};

void BM_DentPerVertex(benchmark::State& state) {
  DentScene scene(static_cast<int>(state.range(0)));
  const Collision hard = scene.hit(2 * scene.deformable->minImpulse);
  for (auto _ : state) scene.deformable->onCollisionEnter(hard);
  state.counters["vertices"] = static_cast<double>(scene.vertices);
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(scene.vertices) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DentPerVertex)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// The same, with the physics step that follows, where the mesh collider takes up the new shape.
void BM_DentAndStepPerVertex(benchmark::State& state) {
  DentScene scene(static_cast<int>(state.range(0)));
  const Collision hard = scene.hit(2 * scene.deformable->minImpulse);
  for (auto _ : state) {
    scene.deformable->onCollisionEnter(hard);
    scene.engine.runFrame(0.02f);
  }
  state.counters["vertices"] = static_cast<double>(scene.vertices);
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(scene.vertices) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DentAndStepPerVertex)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_HitBelowThreshold(benchmark::State& state) {
  DentScene scene(static_cast<int>(state.range(0)));
  const Collision soft = scene.hit(0.5f * scene.deformable->minImpulse);
  for (auto _ : state) scene.deformable->onCollisionEnter(soft);
  state.counters["vertices"] = static_cast<double>(scene.vertices);
}
BENCHMARK(BM_HitBelowThreshold)->Arg(128);

}  // namespace
}  // namespace tr
