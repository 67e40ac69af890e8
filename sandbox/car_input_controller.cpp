/*
 * Splits driving over two clocks: the button handlers set direction and focus, update() ramps
 * SpeedUpOffset per frame, and fixedUpdate() turns it into torque, brake and steering for each
 * wheel. The engine coroutine gates the torque through engineWorking.
 */
#include "sandbox/car_input_controller.h"

#include <cmath>

#include "platform/core/engine.h"

namespace tr {

void CarInputController::start() {
  rb = getComponent<Rigidbody>();
  audioSource = getComponent<AudioSource>();
  if (rb && COM) rb->setCenterOfMass(COM->localPosition());
  StartEngine();
}

void CarInputController::StartEngine() { startRoutine(StartEngineCor()); }

Routine CarInputController::StartEngineCor() {
  if (StartEngineClip) {
    if (audioSource) {
      audioSource->clip = StartEngineClip;
      audioSource->play();
    }
    // Both clips share one source, so the working clip waits here for the start clip to end.
    // Without a start clip the engine works at once.
    co_await WaitForSeconds{StartEngineClip->length()};
  }
  if (WorkingEngineClip && audioSource) {
    audioSource->clip = WorkingEngineClip;
    audioSource->loop = true;
    audioSource->play();
  }
  engineWorking = true;
}

void CarInputController::StopEngine() {
  if (audioSource) audioSource->stop();
  engineWorking = false;
}

void CarInputController::WheelBrake(WheelCollider& wheelCollider) {
  wheelCollider.brakeTorque = brakePower;
}

void CarInputController::OnAcceleratorDown(std::string_view direction) {
  // Each press ramps from zero; at 0.01 per frame full throttle takes about 100 frames.
  SpeedUpOffset = 0;
  carInFocus = true;
  if (direction == "Forward") IsForward = true;
  else if (direction == "Backward") IsBackward = true;
}

void CarInputController::OnAcceleratorUp(std::string_view direction) {
  SpeedUpOffset = 0;
  carInFocus = false;
  if (direction == "Forward") IsForward = false;
  else if (direction == "Backward") IsBackward = false;
}

void CarInputController::update() {
  // The limit is tested before the step, so the throttle overshoots by one step for one frame.
  constexpr float kStep = 0.01f;
  // Forward wins while both flags are set.
  if (IsForward) {
    if (carInFocus) SpeedUpOffset = SpeedUpOffset >= 1 ? 1 : SpeedUpOffset + kStep;
    else SpeedUpOffset = SpeedUpOffset <= 0 ? 0 : SpeedUpOffset - kStep;
  } else if (IsBackward) {
    if (carInFocus) SpeedUpOffset = SpeedUpOffset > -1 ? SpeedUpOffset - kStep : -1;
    else SpeedUpOffset = SpeedUpOffset < 0 ? SpeedUpOffset + kStep : 0;
  }
}

void CarInputController::fixedUpdate() {
  if (IscarStopped || !rb) return;
  // A magnitude, so reversing counts towards maxSpeed as well.
  CarSpeed = glm::length(rb->velocity());
  // A car at rest and out of focus is left alone, wheel models included.
  if (CarSpeed < 0.01f && !carInFocus) return;
  const float horizontal = input().axis("Horizontal");
  const bool handBrake = input().axis("Jump") != 0;
  for (Wheels& wheel : wheels)
    if (wheel.wheelCollider) driveWheel(wheel, horizontal, handBrake);
}

// Sets one wheel's torques and steering, then moves its model. With powerEngine 100 and a 25 %
// share, wheelPower is 100 * 2.5 = 250 N·m, or 0 above maxSpeed.
void CarInputController::driveWheel(Wheels& wheel, float horizontal, bool handBrake) {
  WheelCollider& collider = *wheel.wheelCollider;
  // Ten times powerEngine at a 100 % share.
  wheel.wheelPower = CarSpeed > maxSpeed ? 0 : powerEngine * (wheel.percentMotorPower * 0.1f);
  if (!carInFocus) {
    collider.motorTorque = 0;  // brake and steering keep their last values
  } else {
    if (!engineWorking) {
      collider.motorTorque = 0;
    } else {
      const float rpm = collider.rpm();
      // Drive only where the wheel already turns the requested way (or stands still); brake it
      // to a stop first otherwise.
      const bool drive =
          (SpeedUpOffset < 0 && rpm < 0.01f) || (SpeedUpOffset >= 0 && rpm >= -0.01f);
      if (drive) {
        // Brake torque stays on the collider between steps, so it has to be released before
        // driving.
        collider.brakeTorque = 0;
        collider.motorTorque = SpeedUpOffset * wheel.wheelPower;
      } else {
        collider.motorTorque = 0;
        WheelBrake(collider);
      }
    }
    collider.steerAngle = horizontal * wheel.angleTurningWheel;
    // Comes after the drive branch, which may just have cleared the brake; the motor torque is
    // left as set.
    if (handBrake) WheelBrake(collider);
  }

  if (GameObject* model = wheel.wheelObject.get()) {
    vec3 pos;
    quat rot;
    collider.getWorldPose(pos, rot);
    Transform& t = model->transform();
    t.setPosition(pos);
    // The collider's centre offset is taken off along the axes of the model's parent, hence the
    // local position.
    t.setLocalPosition(t.localPosition() - collider.center);
    t.setRotation(rot);
  }
  // At 10 m/s the pitch is 1.3.
  if (audioSource) audioSource->pitch = 1 + 0.03f * glm::length(rb->velocity());
}

}  // namespace tr
