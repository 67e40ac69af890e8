#pragma once
// Shared by the sandbox tests: an engine whose one scene the test builds, a ground slab and a
// four-wheeled car made as the sandbox scene makes them, and input helpers.

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "sandbox/car_input_controller.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {

struct TestCar {
  GameObject* object = nullptr;
  CarInputController* car = nullptr;
  Rigidbody* body = nullptr;
  AudioSource* audio = nullptr;
  std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
  std::array<GameObject*, 4> models{};
};

class SandboxTest : public EngineFixture {
 protected:
  void axis(const char* name, float v) { engine.input().setAxisOverride(name, v); }

  static GameObject* ground(Scene& s, vec3 center = vec3(0, -0.5f, 0),
                            vec3 size = vec3(200, 1, 200)) {
    GameObject* g = s.createObject("Ground");
    g->layer = Layers::kGround;
    g->transform().setPosition(center);
    g->addComponent<BoxCollider>()->size = size;
    return g;
  }

  // A 1200 kg car with its wheels 0.35 m above the ground at `pos`; front wheels steer 30°,
  // the rear ones take all the power.
  static TestCar car(Scene& s, const char* name, vec3 pos) {
    TestCar c;
    c.object = s.createObject(name);
    c.object->transform().setPosition(pos);
    c.body = c.object->addComponent<Rigidbody>();
    c.body->mass = 1200;
    auto* box = c.object->addComponent<BoxCollider>();
    box->center = vec3(0, 0.6f, 0);
    box->size = vec3(1.8f, 0.6f, 4);
    c.audio = c.object->addComponent<AudioSource>();
    GameObject* com = s.createObject("COM", &c.object->transform());
    com->transform().setLocalPosition(vec3(0, 0.3f, 0));
    c.car = c.object->addComponent<CarInputController>();
    c.car->maxSpeed = 30;
    c.car->powerEngine = 40;  // 400 N·m on a wheel with a 100 % share
    c.car->brakePower = 1500;
    c.car->COM = &com->transform();
    const std::array<vec3, 4> at{vec3(-0.8f, 0.6f, 1.3f), vec3(0.8f, 0.6f, 1.3f),
                                 vec3(-0.8f, 0.6f, -1.3f), vec3(0.8f, 0.6f, -1.3f)};
    for (size_t i = 0; i < 4; ++i) {
      GameObject* w = s.createObject("Wheel Collider", &c.object->transform());
      w->transform().setLocalPosition(at[i]);
      c.wheels[i] = w->addComponent<WheelCollider>();
      c.models[i] = s.createObject("Wheel Model", &c.object->transform());
      c.models[i]->transform().setLocalPosition(at[i]);
      const bool front = i < 2;
      c.car->wheels.push_back(
          Wheels{c.wheels[i], c.models[i], front ? 30.f : 0.f, front ? 0.f : 100.f});
    }
    return c;
  }
};

}  // namespace tr::test
