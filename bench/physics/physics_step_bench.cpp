// Physics steps per second for worlds of 1, 100 and 1,000 boxes falling onto a floor and
// settling, through the engine's bridge (PhysicsWorld::fixedStep: structure, transform sync,
// drag, step, write-back, contact reports) and through the same Bullet world stepped directly.
// Every run is one fixed episode of 300 steps from a fresh world, so both see the same motion.
// BM_BridgeOverhead steps both worlds in turn within one run and reports their ratio.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {
namespace {

constexpr int kEpisode = 300;
constexpr float kDt = 0.02f;

struct Placement {
  vec3 pos;
  quat rot;
  float size;
};

std::vector<Placement> layout(int n) {
  std::vector<Placement> out;
  const int row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  for (int i = 0; i < n; ++i) {
    const float x = (i % row - row / 2) * 1.1f, z = (i / row - row / 2) * 1.1f;
    out.push_back({vec3(x, 1.f + (i % 3) * 0.6f, z),
                   angleAxis(static_cast<float>(i * 37 % 90), glm::normalize(vec3(1, 0.3f, i % 2))),
                   0.6f + 0.1f * (i % 4)});
  }
  return out;
}

// The bridge's world: a scene of scene objects with bodies and box colliders, and optionally
// static triggers away from them (the course's gates and zones), which a step never touches.
struct BridgeWorld {
  Engine engine;
  PhysicsWorld* world = nullptr;
  explicit BridgeWorld(int n, int triggers = 0) {
    engine.addScene("bench", [n, triggers](Scene& s) {
      GameObject* g = s.createObject("Ground");
      g->transform().setPosition(vec3(0, -0.5f, 0));
      g->addComponent<BoxCollider>()->size = vec3(400, 1, 400);
      for (const Placement& p : layout(n)) {
        GameObject* b = s.createObject("Box");
        b->transform().setPositionAndRotation(p.pos, p.rot);
        b->addComponent<BoxCollider>()->size = vec3(p.size);
        b->addComponent<Rigidbody>();
      }
      for (int i = 0; i < triggers; ++i) {
        GameObject* t = s.createObject("Gate");
        t->transform().setPosition(vec3(float(i % 20) * 4 - 40, 2, 30 + float(i / 20) * 4));
        auto* c = t->addComponent<BoxCollider>();
        c->size = vec3(3, 3, 1);
        c->trigger = true;
      }
    });
    engine.loadScene(0);
    engine.runFrame(0);
    world = &engine.scene()->system<PhysicsWorld>();
    world->bridge().flush();
  }
  void step() { world->fixedStep(kDt); }
};

// The same world made directly in Bullet: compound bodies of one box, the same solver settings,
// friction and restitution that combine to the bridge's defaults, the bridge's angular drag as
// Bullet damping, the same sleeping thresholds and swept spheres.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  explicit RawWorld(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    const float friction = std::sqrt(0.6f);  // Bullet multiplies the two
    auto ground = std::make_unique<btBoxShape>(btVector3(200, 0.5f, 200));
    auto g = std::make_unique<btCollisionObject>();
    g->setCollisionShape(ground.get());
    g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    g->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    g->setFriction(friction);
    world.addCollisionObject(g.get(), 1, -1);
    g->setActivationState(ISLAND_SLEEPING);
    shapes.push_back(std::move(ground));
    objects.push_back(std::move(g));
    for (const Placement& p : layout(n)) {
      const float h = p.size * 0.5f;
      auto box = std::make_unique<btBoxShape>(btVector3(h, h, h));
      auto compound = std::make_unique<btCompoundShape>(true, 1);
      compound->addChildShape(btTransform::getIdentity(), box.get());
      btVector3 inertia;
      box->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, compound.get(), inertia);
      ci.m_startWorldTransform = toBt(p.pos, p.rot);
      ci.m_friction = friction;
      ci.m_angularDamping = 1 - std::pow(1 + 0.05f * kDt, -1 / kDt);
      ci.m_linearSleepingThreshold = kSleepLinear;
      ci.m_angularSleepingThreshold = kSleepAngular;
      auto rb = std::make_unique<btRigidBody>(ci);
      rb->setCcdMotionThreshold(h);
      rb->setCcdSweptSphereRadius(0.5f * h);
      world.addRigidBody(rb.get(), 1, -1);
      shapes.push_back(std::move(box));
      shapes.push_back(std::move(compound));
      objects.push_back(std::move(rb));
    }
  }
  ~RawWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  void step() { world.stepSimulation(kDt, 0); }
};

void BM_BridgeStep(benchmark::State& state) {
  BridgeWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) w.step();
  state.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RawBulletStep(benchmark::State& state) {
  RawWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) w.step();
  state.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Steps two worlds in turn each iteration, so machine noise falls on both alike; the seconds
// each took in all.
template <class A, class B>
std::pair<double, double> stepInTurn(benchmark::State& state, A& a, B& b) {
  using Clock = std::chrono::steady_clock;
  double aSeconds = 0, bSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    a.step();
    const auto t1 = Clock::now();
    b.step();
    const auto t2 = Clock::now();
    aSeconds += std::chrono::duration<double>(t1 - t0).count();
    bSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  return {aSeconds, bSeconds};
}

// Both worlds in the same run, stepped in turn, so machine noise falls on both alike.
void BM_BridgeOverhead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BridgeWorld bridge(n);
  RawWorld raw(n);
  const auto [rawSeconds, bridgeSeconds] = stepInTurn(state, raw, bridge);
  const double steps = static_cast<double>(state.iterations());
  // Both worlds must have moved alike for the ratio to mean anything: bodies still awake.
  int rawAwake = 0, bridgeAwake = 0;
  for (int i = 0; i < raw.world.getNumCollisionObjects(); ++i) {
    const btCollisionObject* o = raw.world.getCollisionObjectArray()[i];
    rawAwake += !o->isStaticObject() && o->isActive();
  }
  for (auto& go : bridge.engine.scene()->objects())
    if (auto* rb = go ? go->getComponent<Rigidbody>() : nullptr) bridgeAwake += !rb->isSleeping();
  state.counters["raw_awake"] = rawAwake;
  state.counters["bridge_awake"] = bridgeAwake;
  state.counters["raw_us"] = rawSeconds / steps * 1e6;
  state.counters["bridge_us"] = bridgeSeconds / steps * 1e6;
  state.counters["overhead_pct"] = (bridgeSeconds / rawSeconds - 1) * 100;
}

// What static triggers cost a step that never touches them: 20 falling boxes with and without
// 400 triggers, stepped in turn.
void BM_StaticTriggersStep(benchmark::State& state) {
  BridgeWorld plain(20, 0), gated(20, 400);
  const auto [plainSeconds, gatedSeconds] = stepInTurn(state, plain, gated);
  const double steps = static_cast<double>(state.iterations());
  state.counters["plain_us"] = plainSeconds / steps * 1e6;
  state.counters["with_triggers_us"] = gatedSeconds / steps * 1e6;
  state.counters["ratio"] = gatedSeconds / plainSeconds;
}
BENCHMARK(BM_StaticTriggersStep)
    ->Iterations(kEpisode)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_BridgeStep)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(kEpisode)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(kEpisode)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeOverhead)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(kEpisode)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tr
