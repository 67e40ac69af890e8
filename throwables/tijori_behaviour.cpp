/*
 * Each accepted contact becomes one impact step, run a short real-time delay later.
 * onCollisionEnter sets isDone and starts HitImpact; impactStep then applies effects, push or
 * drag, and texture damage before clearing isDone. Triggers and per-frame rest checks run outside
 * that gate.
 */
#include "throwables/tijori_behaviour.h"

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace tr {

namespace {
constexpr float kPushUp = 30, kPushForward = 7;
constexpr float kSpentDrag = 1;
}  // namespace

// ---------------------------------------------------------------- entry points

void TijoriBehaviour::awake() {
  log().write("Called");
  showIntact(ObjMaterial.get(), DamagedTexture);
  rb = getComponent<Rigidbody>();
  setSurface(physicsmaterial.get(), 1, 0.5f);
}

void TijoriBehaviour::onEnable() { takeBounceNumbers(MaxBounce, AproxBounce); }

void TijoriBehaviour::onTriggerEnter(Collider& other) { checkZone(other); }

void TijoriBehaviour::onCollisionEnter(const Collision& collision) {
  if (isDone) return;
  isDone = true;
  // The coroutine takes the report by value, so its copy outlives this callback's reference across
  // the wait.
  startRoutine(HitImpact(collision));
}

void TijoriBehaviour::update() { detectRest(rb.get(), physicsmaterial.get(), IsFinished); }

void TijoriBehaviour::onDestroy() { showIntact(ObjMaterial.get(), DamagedTexture); }

// ---------------------------------------------------------------- operations

Routine TijoriBehaviour::HitImpact(Collision collision) {
  co_await WaitForSecondsRealtime{kImpactDelay};
  impactStep(collision);
}

void TijoriBehaviour::impactStep(const Collision& collision) {
  GameManager* gm = controller();
  const float speed = impactSpeed(collision);
  // Without a controller, or before IsOutforCrack, sparks and sound are skipped, yet the step
  // still counts.
  const bool live = gm && gm->IsOutforCrack;

  count += 1;
  // Unlike the barrel, dust can come between the dust and the hard impact speeds.
  if (live) sparkAndDust(collision, speed);
  if (speed > kSoundImpact && live) PlayCollisionSound(collision, speed);
  // Count has already risen: with AproxBounce 3, steps 1 and 2 can push, and step 3 sets drag
  // instead.
  if (!pushWhileBouncesLeft(rb.get(), count, AproxBounce, kPushUp, kPushForward) && rb)
    rb->setDrag(kSpentDrag);
  deadAtLastZone(physicsmaterial.get());
  advanceDamage(ObjMaterial.get(), DamagedTexture, bouncecounter, CurrentTextureIndex,
                texturechangecounter);
  // Nothing else here reopens the gate; an early return above would block all later impacts.
  isDone = false;
  if (gm) gm->DoVibrateOnBounce();
}

}  // namespace tr
