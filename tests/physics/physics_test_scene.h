#pragma once
// A scene for physics tests, run through the real engine loop: one frame of 0.02 s is exactly
// one physics step.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/collision.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr::test {

// Hears every report its object gets.
struct Recorder : Behaviour<Recorder> {
  std::vector<std::string> events;  // "enter:Other", "exit:Other"
  std::vector<vec3> where;          // this object's position at each event
  std::vector<Collision> hits;
  void onTriggerEnter(Collider& other) override { note("enter:" + other.gameObject().name); }
  void onTriggerExit(Collider& other) override { note("exit:" + other.gameObject().name); }
  void note(std::string event) {
    events.push_back(std::move(event));
    where.push_back(transform().position());
  }
  void onCollisionEnter(const Collision& c) override { hits.push_back(c); }
  int count(const std::string& event) const;
};

// Moves its object by `velocity` every frame, the way game code carries a kinematic body.
struct Mover : Behaviour<Mover> {
  vec3 velocity{0};
  void update() override;
};

class PhysicsScene {
 public:
  explicit PhysicsScene(std::function<void(Scene&)> build);
  Scene& scene() { return *engine.scene(); }
  PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }
  void steps(int n) { engine.runFrames(n, 0.02f); }
  GameObject* find(const std::string& name) { return scene().find(name); }

  Engine engine;
};

// A static ground box whose top face is y = 0.
GameObject* addGround(Scene& s, float halfWidth = 50);
// A box of `size` at `pos`; a dynamic body of `mass` unless mass is 0.
GameObject* addBox(Scene& s, const std::string& name, vec3 pos, vec3 size = vec3(1),
                   float mass = 1);

}  // namespace tr::test
