/*
 * Nudges one standing wheel and copies wheel poses to the models. Both happen while the truck's
 * engine works and it has focus; otherwise the models and the last torque stay as they are.
 */
#include "sandbox/trailer.h"

#include <cmath>

#include "platform/core/engine.h"

namespace tr {

void Trailer::start() {
  rb = getComponent<Rigidbody>();
  if (rb && COM) rb->setCenterOfMass(COM->transform().localPosition());
}

void Trailer::fixedUpdate() {
  CarInputController* truck = truckController.get();
  if (!truck || !truck->engineWorking || !truck->carInFocus) return;

  if (wheelColliders.size() > kPushedWheel) {
    if (WheelCollider* pushed = wheelColliders[kPushedWheel].get()) {
      // The axis value itself is the torque, and it returns to 0 once the wheel turns.
      const float v = input().axis("Vertical");
      // A torque of at most 1 N·m: enough to unstick a standing wheel, nothing more.
      pushed->motorTorque = std::fabs(v) > 0.01f && std::fabs(pushed->rpm()) < 0.001f ? v : 0;
    }
  }

  // Stops at the shorter list, so an unmatched wheel or model is left alone.
  for (size_t i = 0; i < wheelColliders.size() && i < wheelObjects.size(); ++i) {
    WheelCollider* collider = wheelColliders[i].get();
    GameObject* model = wheelObjects[i].get();
    if (!collider || !model) continue;
    vec3 pos;
    quat rot;
    collider->getWorldPose(pos, rot);
    Transform& t = model->transform();
    t.setPosition(pos);
    t.setLocalPosition(t.localPosition() - collider->center);
    t.setRotation(rot);
  }
}

}  // namespace tr
