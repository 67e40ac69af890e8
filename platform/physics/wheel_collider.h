#pragma once
// A ray-cast wheel on a child of a car's body. Each physics step it casts a ray down its
// suspension, pushes the body up with a spring and damper, turns its motor and brake torque into
// wheel spin, and grips the ground with friction along and across its tread, limited by its load.
// Past full compression a bump stop takes the load; rolling resistance slows a free wheel.
// Units are the engine's: torque in N·m, spring in N/m, damper in N·s/m.

#include "platform/core/component.h"

namespace tr {

class Rigidbody;

class WheelCollider final : public Behaviour<WheelCollider> {
 public:
  static constexpr bool kPooled = false;  // the destructor leaves the physics world
  float mass = 20;                        // kg; the wheel spins as a solid disc of this mass
  float radius = 0.35f;                   // m
  float suspensionDistance = 0.3f;        // m of travel below `center`
  float spring = 90000;                   // N/m; a 1.5 t car rests at about 64 % of 0.3 m travel
  float damper = 6000;                    // N·s/m
  float targetPosition = 0.5f;  // where the spring rests along the travel: 0 extended, 1 compressed
  vec3 center{0};               // the wheel's centre at full compression, in the object's frame
  float forwardFriction = 1;    // grip along the tread, times the load
  float sidewaysFriction = 1;   // grip across the tread, times the load
  float rollingResistance = 0.015f;  // torque against the spin, times the load and the radius
  float maxRpm = 1200;               // the motor drives the wheel no faster than this

  float motorTorque = 0;  // N·m on the axle; positive drives forward
  float brakeTorque = 0;  // N·m, 0 or more; slows the wheel, never turns it backwards; on the
                          // ground it slows the car through the tread and never locks the wheel
  float steerAngle = 0;   // degrees about the object's up axis; positive steers right

  // Revolutions per minute of the wheel's own spin (it shows wheelspin and locked wheels).
  float rpm() const;
  // Where the wheel is now: suspension travel, steering and spin applied.
  void getWorldPose(vec3& pos, quat& rot) const;
  bool isGrounded() const { return run_->grounded; }
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsBridge;
  struct Run {
    float omega = 0;                        // rad/s, positive rolling forward
    float spin = 0;                         // rad, accumulated for the pose
    float compression = 0;                  // m from full extension
    vec3 ground{0}, groundNormal{0, 1, 0};  // where the ray met the ground, for the pose
    bool grounded = false;
    bool seesGround = false;  // within the ray's look-ahead, maybe not yet touched
    bool registered = false;
  };
  NotCopied<Run> run_;
};

}  // namespace tr
