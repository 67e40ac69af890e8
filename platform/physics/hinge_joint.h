#pragma once
// A hinge between this object's body and `connectedBody` (or the world when empty), turning
// freely about `axis` through `anchor`. Where the anchor sits on the connected body is taken
// from the two bodies' poses when the joint first connects them. A ball hinge (any axis) serves
// for a tow bar.

#include "platform/core/component.h"

namespace tr {

class Rigidbody;
struct JointState;

class HingeJoint final : public Behaviour<HingeJoint> {
 public:
  static constexpr bool kPooled = false;  // the destructor leaves the physics world
  Ref<Rigidbody> connectedBody;           // empty: hinged to a fixed point in the world
  vec3 anchor{0};                         // in this object's local frame
  vec3 axis{1, 0, 0};                     // in this object's local frame
  bool ball = false;                      // turn about every axis (a ball joint), not only `axis`
  bool enableCollision = false;           // whether the two bodies collide with each other
  // A ball joint swings at most this many degrees away from `axis` (and twists as far about
  // it), so a towed body cannot fold into its tower; 0 leaves it free.
  float swingLimit = 0;

  HingeJoint() = default;
  HingeJoint(const HingeJoint&) = default;
  ~HingeJoint() override;

  // Whether the joint holds two bodies in the world now.
  bool connected() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsBridge;
  NotCopied<JointState*> state_;
};

}  // namespace tr
