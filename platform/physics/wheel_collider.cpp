#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tr {

float WheelCollider::rpm() const { return run_->omega * 60.f / (2.f * std::numbers::pi_v<float>); }

Rigidbody* WheelCollider::attachedRigidbody() const {
  return PhysicsBridge::nearestBody(transform());
}

void WheelCollider::getWorldPose(vec3& pos, quat& rot) const {
  const Transform& t = transform();
  const quat r = t.rotation();
  const vec3 up = r * kUp;
  const float travel = std::max(suspensionDistance, 0.f);
  const vec3 hard = t.transformPoint(center);
  float compression = run_->compression;
  if (run_->seesGround) {
    // From the ground the last step found, not the compression it measured: the body has moved
    // since, and on a landing a step's fall would put the wheel in the ground.
    const float along = glm::dot(up, run_->groundNormal);
    if (along > 1e-3f) {
      const float height = glm::dot(hard - run_->ground, run_->groundNormal) / along;
      compression = std::clamp(std::max(radius, 0.01f) + travel - height, 0.f, travel);
    }
  }
  pos = hard - up * (travel - compression);
  rot = r * angleAxis(steerAngle, kUp) * glm::angleAxis(run_->spin, kRight);
}

void WheelCollider::onEnable() { scene().system<PhysicsWorld>().bridge().enableWheel(*this); }

void WheelCollider::onDisable() {
  if (PhysicsWorld* w = scene().findSystem<PhysicsWorld>()) w->bridge().disableWheel(*this);
}

}  // namespace tr
