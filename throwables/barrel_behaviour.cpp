/*
 * Turns contacts into delayed impact steps, one at a time. A contact sets isDone and starts a
 * routine that takes the report; contacts during the wait are dropped, and the step clears isDone
 * near its end so that a later contact can start the next. Apart from the impacts, update keeps
 * checking whether the flight is over.
 */
#include "throwables/barrel_behaviour.h"

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace tr {

namespace {
constexpr float kPushUp = 15, kPushForward = 7;
constexpr float kSpentDrag = 1;
}  // namespace

// ---------------------------------------------------------------- entry points

void BarrelBehaviour::awake() {
  log().write("Called");
  showIntact(ObjMaterial.get(), DamagedTexture);
  rb = getComponent<Rigidbody>();
  setSurface(physicsmaterial.get(), 1, 0.5f);
}

void BarrelBehaviour::onEnable() { takeBounceNumbers(MaxBounce, AproxBounce); }

void BarrelBehaviour::onTriggerEnter(Collider& other) { checkZone(other); }

void BarrelBehaviour::onCollisionEnter(const Collision& collision) {
  if (isDone) return;
  isDone = true;
  startRoutine(HitImpact(collision));
}

void BarrelBehaviour::update() { detectRest(rb.get(), physicsmaterial.get(), IsFinished); }

// Damage is shown by changing the material ObjMaterial refers to, so its first texture is put back
// here, as awake does at the start.
void BarrelBehaviour::onDestroy() { showIntact(ObjMaterial.get(), DamagedTexture); }

// ---------------------------------------------------------------- operations

Routine BarrelBehaviour::HitImpact(Collision collision) {
  co_await WaitForSecondsRealtime{kImpactDelay};
  impactStep(collision);
}

void BarrelBehaviour::impactStep(const Collision& collision) {
  GameManager* gm = controller();
  const float speed = impactSpeed(collision);
  const bool live = gm && gm->IsOutforCrack;

  // Raised before the push below, which is decided on this count, so the current impact is already
  // included.
  count += 1;
  // Below a hard impact the barrel shows no particles at all.
  if (speed > kHardImpact && live) sparkAndDust(collision, speed);
  if (speed > kSoundImpact && live) PlayCollisionSound(collision, speed);
  if (!pushWhileBouncesLeft(rb.get(), count, AproxBounce, kPushUp, kPushForward) && rb)
    rb->setDrag(kSpentDrag);
  deadAtLastZone(physicsmaterial.get());
  advanceDamage(ObjMaterial.get(), DamagedTexture, bouncecounter, CurrentTextureIndex,
                texturechangecounter);
  isDone = false;
  if (gm) gm->DoVibrateOnBounce();
}

}  // namespace tr
