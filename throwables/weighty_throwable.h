#pragma once
// What the barrel and the safe share: no glass and no parts; every impact step, hard or soft,
// moves the damage texture on; spent bounces set the drag. The two differ only in how high their
// push lifts (Derived::kPushUp) and whether dust needs a hard impact (Derived::kDustOnlyWhenHard).

#include <vector>

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "throwables/throwable_behaviour.h"

namespace tr {

template <class Derived>
class WeightyThrowable : public ThrowableBehaviour<Derived> {
 public:
  // Cracked............
  std::vector<Ref<Texture>> DamagedTexture;  // [0] intact, then increasing damage; 2 or more

 private:
  friend class ThrowableBehaviour<Derived>;
  static constexpr float kPushForward = 7;
  static constexpr float kSpentDrag = 1;

  void impactStep(const Collision& collision) {
    GameManager* gm = Throwable::controller();
    const float speed = Throwable::impactSpeed(collision);
    const bool live = gm && gm->IsOutforCrack;

    this->count += 1;
    if (live && (speed > Throwable::kHardImpact || !Derived::kDustOnlyWhenHard))
      this->sparkAndDust(collision, speed);
    if (speed > Throwable::kSoundImpact && live) this->PlayCollisionSound(collision, speed);
    if (!this->pushWhileBouncesLeft(Derived::kPushUp, kPushForward) && this->rb)
      this->rb->setDrag(kSpentDrag);
    this->deadAtLastZone();
    // Every impact step, hard or soft, counts towards the damage textures.
    this->advanceDamage(DamagedTexture);
    this->isDone = false;
    if (gm) gm->DoVibrateOnBounce();
  }
};

}  // namespace tr
