#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics/hinge_joint.h"
#include "platform/physics/wheel_collider.h"
#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

constexpr float kCarMass = 1200;

// A four-wheel car: a 1200 kg box body with its centre of mass low, wheels on child objects.
GameObject* addCar(Scene& s, const std::string& name, vec3 pos) {
  GameObject* car = s.createObject(name);
  car->transform().setPosition(pos);
  car->addComponent<BoxCollider>()->size = vec3(1.6f, 0.5f, 3.6f);
  car->addComponent<Rigidbody>()->mass = kCarMass;
  const vec3 corners[] = {
      {-0.8f, -0.1f, 1.3f}, {0.8f, -0.1f, 1.3f}, {-0.8f, -0.1f, -1.3f}, {0.8f, -0.1f, -1.3f}};
  const char* names[] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = s.createObject(name + names[i], &car->transform());
    w->transform().setLocalPosition(corners[i]);
    w->addComponent<WheelCollider>();
  }
  return car;
}

struct Car {
  GameObject* body;
  WheelCollider* wheels[4];
  Car(PhysicsScene& ps, const std::string& name) : body(ps.find(name)) {
    for (int i = 0; i < 4; ++i)
      wheels[i] = body->transform().child(i)->gameObject().getComponent<WheelCollider>();
  }
  Rigidbody& rb() { return *body->getComponent<Rigidbody>(); }
  float speed() { return glm::length(rb().velocity()); }
};

TEST(WheelCollider, CarSettlesOnItsSpringsDrivesAndBrakesToRest) {
  PhysicsScene ps([](Scene& s) {
    addGround(s, 200);
    addCar(s, "Car", vec3(0, 0.8f, 0));
  });
  Car car(ps, "Car");
  car.rb().setCenterOfMass(vec3(0, -0.3f, 0));
  ps.steps(150);
  for (WheelCollider* w : car.wheels) {
    EXPECT_TRUE(w->isGrounded());
    vec3 pos;
    quat rot;
    w->getWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.35f, 0.005f);  // the wheel's centre one radius above the ground
  }
  // Rest compression: the spring's target point plus a quarter of the weight over the spring.
  const float compression = 0.5f * 0.3f + kCarMass * 9.81f / 4 / WheelCollider{}.spring;
  EXPECT_NEAR(car.body->transform().position().y, 0.35f + (0.3f - compression) + 0.1f, 0.005f);
  EXPECT_LT(car.speed(), 0.01f);

  // Rear-wheel drive, 400 N·m each, for 3 s: close to 2 T / r / m = 1.9 m/s² less the rolling
  // resistance's g × 0.015, without slip.
  car.wheels[2]->motorTorque = car.wheels[3]->motorTorque = 400;
  ps.steps(150);
  const float accel = 2 * 400 / 0.35f / kCarMass - 9.81f * WheelCollider{}.rollingResistance;
  EXPECT_NEAR(car.rb().velocity().z, accel * 3, 0.3f);
  const float groundRpm = car.rb().velocity().z / (2 * std::numbers::pi_v<float> * 0.35f) * 60;
  EXPECT_NEAR(car.wheels[0]->rpm(), groundRpm, groundRpm * 0.03f);  // a free wheel rolls
  EXPECT_NEAR(car.wheels[2]->rpm(), groundRpm, groundRpm * 0.03f);  // within grip, no wheelspin

  // Brakes on all four, throttle still open on the rear: the car stops and stays stopped.
  for (WheelCollider* w : car.wheels) w->brakeTorque = 1500;
  ps.steps(150);
  EXPECT_LT(car.speed(), 0.02f);
  const vec3 stopped = car.body->transform().position();
  ps.steps(100);
  EXPECT_LT(glm::length(car.body->transform().position() - stopped), 0.01f);
  for (WheelCollider* w : car.wheels) EXPECT_EQ(w->rpm(), 0.f);
}

TEST(WheelCollider, SpringRestsMidTravelAndTheBumpStopKeepsWheelsAboveGround) {
  PhysicsScene ps([](Scene& s) {
    addGround(s, 200);
    addCar(s, "Car", vec3(0, 2.5f, 0));  // dropped from 2 m above its rest height
  });
  Car car(ps, "Car");
  car.rb().setCenterOfMass(vec3(0, -0.3f, 0));
  float deepest = 1;  // the lowest a wheel's tread went, m above the ground
  for (int i = 0; i < 200; ++i) {
    ps.steps(1);
    for (WheelCollider* w : car.wheels) {
      vec3 pos;
      quat rot;
      w->getWorldPose(pos, rot);
      deepest = std::min(deepest, pos.y - w->radius);
    }
  }
  EXPECT_GT(deepest, -0.03f);  // a landing from 2 m leaves no wheel in the ground
  // At rest a quarter of the car sits at 55 to 75 % of the travel, not near the stop.
  const WheelCollider& w = *car.wheels[0];
  const float compression = 0.5f * 0.3f + kCarMass * 9.81f / 4 / w.spring;
  EXPECT_GT(compression / w.suspensionDistance, 0.55f);
  EXPECT_LT(compression / w.suspensionDistance, 0.75f);
  EXPECT_LT(car.speed(), 0.01f);
}

TEST(WheelCollider, TheMotorRevsAWheelInTheAirNoFasterThanItsLimit) {
  PhysicsScene ps([](Scene& s) { addCar(s, "Car", vec3(0, 50, 0)); });
  Car car(ps, "Car");
  car.rb().useGravity = false;
  car.wheels[2]->motorTorque = 3000;
  ps.steps(100);
  EXPECT_NEAR(car.wheels[2]->rpm(), car.wheels[2]->maxRpm, 1);
  car.wheels[2]->motorTorque = 0;
  car.wheels[2]->brakeTorque = 100;
  ps.steps(100);
  EXPECT_EQ(car.wheels[2]->rpm(), 0.f);  // braked to a stop, never turned back
}

TEST(WheelCollider, SteeredCarTurnsRightAndOverGripTheWheelsSpin) {
  PhysicsScene ps([](Scene& s) {
    addGround(s, 200);
    addCar(s, "Car", vec3(0, 0.8f, 0));
  });
  Car car(ps, "Car");
  car.rb().setCenterOfMass(vec3(0, -0.3f, 0));
  ps.steps(100);
  car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = 20;
  car.wheels[2]->motorTorque = car.wheels[3]->motorTorque = 300;
  ps.steps(150);
  const vec3 fwd = car.body->transform().forward();
  EXPECT_GT(fwd.x, 0.3f);  // turned towards +x, to the right
  vec3 pos;
  quat rot;
  car.wheels[0]->getWorldPose(pos, rot);
  // The steered wheel is turned 20 degrees further than the body (its axle, unlike its
  // forward, does not turn with the spin).
  auto yaw = [](vec3 right) { return std::atan2(-right.z, right.x); };
  const float wheelYaw = yaw(rot * kRight);
  const float bodyYaw = yaw(car.body->transform().right());
  EXPECT_NEAR(glm::degrees(wheelYaw - bodyYaw), 20.f, 2.f);

  // Far more torque than the tyres can pass on: the driven wheels spin up beyond the road speed.
  car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = 0;
  car.wheels[2]->motorTorque = car.wheels[3]->motorTorque = 3000;
  ps.steps(25);
  EXPECT_GT(car.wheels[2]->rpm(), 3 * car.wheels[0]->rpm());
}

TEST(WheelCollider, TruckTowsATrailerOnAHinge) {
  PhysicsScene ps([](Scene& s) {
    addGround(s, 200);
    addCar(s, "Truck", vec3(0, 0.8f, 0));
    GameObject* trailer = s.createObject("Trailer");
    trailer->transform().setPosition(vec3(0, 0.8f, -4.5f));
    trailer->addComponent<BoxCollider>()->size = vec3(1.6f, 0.5f, 3);
    trailer->addComponent<Rigidbody>()->mass = 400;
    for (float x : {-0.8f, 0.8f}) {
      GameObject* w = s.createObject("TrailerWheel", &trailer->transform());
      w->transform().setLocalPosition(vec3(x, -0.1f, -0.5f));
      w->addComponent<WheelCollider>();
    }
    auto* hitch = trailer->addComponent<HingeJoint>();
    hitch->anchor = vec3(0, 0, 2.25f);  // halfway between the trailer's front and the truck's back
    hitch->axis = vec3(0, 1, 0);
    hitch->connectedBody = s.find("Truck")->getComponent<Rigidbody>();
  });
  Car truck(ps, "Truck");
  truck.rb().setCenterOfMass(vec3(0, -0.3f, 0));
  ASSERT_TRUE(ps.find("Trailer")->getComponent<HingeJoint>()->connected());
  ps.steps(100);
  const float gap =
      truck.body->transform().position().z - ps.find("Trailer")->transform().position().z;
  truck.wheels[2]->motorTorque = truck.wheels[3]->motorTorque = 600;
  ps.steps(200);
  Rigidbody* trailer = ps.find("Trailer")->getComponent<Rigidbody>();
  EXPECT_GT(truck.rb().velocity().z, 3.f);
  EXPECT_NEAR(trailer->velocity().z, truck.rb().velocity().z, 0.1f);
  EXPECT_NEAR(truck.body->transform().position().z - ps.find("Trailer")->transform().position().z,
              gap, 0.05f);

  // The truck gone, the hitch lets go rather than holding the trailer to the world.
  ps.scene().destroy(*truck.body);
  ps.steps(1);
  EXPECT_FALSE(ps.find("Trailer")->getComponent<HingeJoint>()->connected());
  ps.steps(50);
  EXPECT_GT(glm::length(trailer->velocity()), 0.5f);  // rolls on
}

}  // namespace
}  // namespace tr::test
