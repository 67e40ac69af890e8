#pragma once
// What a collision-begin report carries. A report is a value: it keeps the values of the contact
// that produced it for its whole life (a routine may read it 0.1 s later).

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  vec3 point{0};
  vec3 normal{0};              // points from the other object towards this one
  Ref<Collider> thisCollider;  // the collider of the receiving object that touched
  Ref<Collider> otherCollider;
  float separation = 0;
};

struct Collision {
  Ref<GameObject> gameObject;  // the other object
  Ref<Collider> collider;      // the other collider
  Ref<Rigidbody> rigidbody;    // the other body, if any
  std::vector<ContactPoint> contacts;
  vec3 relativeVelocity{0};  // at impact, before the solver: this minus other
  vec3 impulse{0};           // total impulse that resolved the contact, N·s
};

}  // namespace tr
