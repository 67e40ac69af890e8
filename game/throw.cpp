// The throw: the runner walks to the throw depth while the held copy is swapped for the thrown
// copy, which is launched with an impulse that follows the energy; the energy also sets how many
// bounces get an extra push.

#include "game/camera_follow.h"
#include "game/game_manager.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform_tweens.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_tweens.h"

namespace tr {

namespace {
constexpr int kThrowState = 2;
constexpr float kReleaseDelay = 0.6f;     // real seconds from the run end to the release
constexpr float kWalkToThrowSeconds = 1;  // unscaled
constexpr float kBackgroundFadeSeconds = 2;
constexpr float kJumpPitch = 0.5f;
constexpr float kEmitterLife = 3;
constexpr float kLiveAfter = 1;  // scaled seconds until impacts count
const vec3 kLaunchSpin{500, 500, 500};
constexpr int kBounceVibrationMs = 20;
}  // namespace

float GameManager::ThrowForwardForce(float e) {
  // Strict comparisons on the float energy against single-precision bounds.
  if (e > 0.8f) return 42;
  if (e > 0.7f) return 39;
  if (e > 0.6f) return 37;
  if (e > 0.5f) return 35;
  if (e > 0.4f) return 28;
  if (e > 0.3f) return 26;
  if (e > 0.2f) return 24;
  if (e > 0.1f) return 22;
  return 20;
}

Routine GameManager::DoThrow_TheObject() {
  playRunnerState(kThrowState);
  if (TheBossPlayer && ThrowHere)
    tweenPositionAxis(*TheBossPlayer, Axis::Z, ThrowHere->position().z, kWalkToThrowSeconds)
        .setEase(Ease::Linear)
        .setUnscaled();
  co_await WaitForSecondsRealtime{kReleaseDelay};
  if (MainObject && EmptyGameobject) MainObject->transform().setParent(EmptyGameobject.get(), true);
  if (CameraFollowToObject::Instance) CameraFollowToObject::Instance->DoFollowPlayer = false;
  if (UIBG) tweenAlpha(*UIBG, 0, kBackgroundFadeSeconds).setEase(Ease::Linear);
  DOJumpAndThrowObject();
}

void GameManager::DOJumpAndThrowObject() {
  if (DuplicateObject) DuplicateObject->setActive(false);
  if (!MainObject) return;
  // Activation runs the throwable's handler, which takes the bounce counts at this energy.
  MainObject->setActive(true);

  if (AudioSourcePrefab) {
    GameObject* emitter = scene().instantiate(*AudioSourcePrefab,
                                              MainObject->transform().position(), quat(1, 0, 0, 0));
    if (auto* source = emitter->getComponent<AudioSource>()) {
      source->pitch = kJumpPitch;
      source->clip = JumpClip;
      source->play();
    }
    destroy(*emitter, kEmitterLife);
  }

  if (auto* body = MainObject->getComponent<Rigidbody>()) {
    const float e = energyvalue;
    body->setKinematic(false);
    body->addImpulse(vec3(0, 20 * (e + 1), ThrowForwardForce(e) * (e + 1)));
    body->addTorqueImpulse(kLaunchSpin);
  }
  startRoutine(SetObjectBoolean_InAir());
}

Routine GameManager::SetObjectBoolean_InAir() {
  co_await WaitForSeconds{kLiveAfter};
  IsOutforCrack = true;
}

void GameManager::SetApproxBounce_BasedOnThrowForce() {
  const float e = energyvalue;
  // A tree, as tuned: no band gives AproxBounce 5.
  if (e > 0.7f) {
    if (e > 0.95f) {
      AproxBounce = 8;
      MaxBounce = 40;
    } else if (e > 0.8f) {
      AproxBounce = 7;
      MaxBounce = 30;
    } else {
      AproxBounce = 6;
      MaxBounce = 20;
    }
  } else if (e > 0.2f) {
    if (e > 0.6f) {
      AproxBounce = 4;
      MaxBounce = 15;
    } else {
      AproxBounce = 3;
      MaxBounce = 10;
    }
  } else if (e > 0.1f) {
    AproxBounce = 2;
    MaxBounce = 5;
  } else {
    AproxBounce = 1;
    MaxBounce = 2;
  }
}

void GameManager::DoVibrateOnBounce() { Vibration::Vibrate(kBounceVibrationMs); }

}  // namespace tr
