#pragma once
// A rigid body: the scene object moves under physics (dynamic) or physics follows the object's
// transform (kinematic). The colliders on the body's object and on its children without a body
// of their own form the body's shape. A moving body writes its pose into its transform after each
// physics step; a transform changed by other code moves the body there before the next step.

#include "platform/core/component.h"
#include "platform/core/recycled.h"

namespace tr {

struct BodyState;

// Recycled: parts that come loose during play are given bodies then (Rigidbody::reserve).
class Rigidbody final : public Behaviour<Rigidbody>, public Recycled<Rigidbody> {
 public:
  static constexpr bool kPooled = false;  // the destructor leaves the physics world
  float mass = 1;                         // kg
  float drag = 0;                         // linear drag rate, 1/s (0 none, 1..2 heavy air)
  float angularDrag = 0.05f;              // angular drag rate, 1/s
  float airResistance =
      0;  // kg/m: a force of airResistance × speed² against the motion (cars ~0.4 to 3)
  float maxAngularVelocity = 7;  // rad/s: faster spins are cut to this before each step
  bool useGravity = true;
  bool isKinematic = false;  // read at creation; setKinematic at run time

  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;
  ~Rigidbody() override;

  // Kinematic: moved only by its transform, pushes dynamic bodies, feels nothing. Switching to
  // dynamic starts the body at rest where its transform is now.
  void setKinematic(bool on);
  bool kinematic() const { return isKinematic; }

  vec3 velocity() const;  // m/s of the centre of mass, world axes
  void setVelocity(vec3 v);
  vec3 angularVelocity() const;  // rad/s, world axes
  void setAngularVelocity(vec3 w);
  vec3 pointVelocity(vec3 worldPoint) const;
  void setDrag(float rate) { drag = rate; }
  void setAngularDrag(float rate) { angularDrag = rate; }
  void setMass(float kg);
  void setUseGravity(bool on);

  // Centre of mass in the object's local frame. Unless set, it is the volume-weighted centre of
  // the body's colliders.
  void setCenterOfMass(vec3 local);
  void resetCenterOfMass();
  vec3 centerOfMass() const;
  vec3 worldCenterOfMass() const;

  // Instant changes of momentum in world axes (N·s and N·m·s); they wake a sleeping body and
  // show in velocity() at once. Kinematic bodies ignore them.
  void addImpulse(vec3 worldImpulse);
  void addTorqueImpulse(vec3 worldTorqueImpulse);

  bool isSleeping() const;
  void wakeUp();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsBridge;
  NotCopied<BodyState*> state_;
};

}  // namespace tr
