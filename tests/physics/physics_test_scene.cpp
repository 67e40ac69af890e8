/*
 * Sets up small physics scenes on a real engine: the constructor loads the test's builder, which
 * places bodies through the helpers here.
 */
#include "tests/physics/physics_test_scene.h"

#include <algorithm>

namespace tr::test {

int Recorder::count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// At 0.02 s a frame, a velocity of 5 moves the object 0.1.
void Mover::update() {
  transform().setPosition(transform().position() + velocity * time().deltaTime);
}

// The zero-length frame lets tests find objects before the first step.
PhysicsScene::PhysicsScene(std::function<void(Scene&)> build) {
  engine.addScene("physics", std::move(build));
  engine.loadScene(0);
  engine.runFrame(0);  // builds the scene; no step yet
}

// One unit high, so a centre at -0.5 puts the top at 0.
GameObject* addGround(Scene& s, float halfWidth) {
  GameObject* g = s.createObject("Ground");
  g->transform().setPosition(vec3(0, -0.5f, 0));
  g->addComponent<BoxCollider>()->size = vec3(2 * halfWidth, 1, 2 * halfWidth);
  return g;
}

// Zero or negative mass adds no Rigidbody, leaving only a collider.
GameObject* addBox(Scene& s, const std::string& name, vec3 pos, vec3 size, float mass) {
  GameObject* b = s.createObject(name);
  b->transform().setPosition(pos);
  b->addComponent<BoxCollider>()->size = size;
  if (mass > 0) b->addComponent<Rigidbody>()->mass = mass;
  return b;
}

}  // namespace tr::test
