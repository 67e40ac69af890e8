#pragma once
// What the barrel and the safe share: no glass and no parts; a contact counts only when no impact
// step is pending; every impact step, hard or soft, moves the damage texture on; spent bounces
// set the drag. The two differ only in how high their push lifts (Derived::kPushUp) and whether
// dust needs a hard impact (Derived::kDustOnlyWhenHard).

#include <vector>

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "throwables/throwable.h"

namespace tr {

template <class Derived>
class WeightyThrowable : public Behaviour<Derived, Throwable> {
 public:
  Ref<Rigidbody> rb;
  Ref<PhysicsMaterial> physicsmaterial;
  int MaxBounce = 0;    // copied at each activation, not consulted
  int AproxBounce = 0;  // impact steps numbered below it push
  int count = 0;        // impact steps run so far
  int CurrentTextureIndex = 0;
  int texturechangecounter = 0;

 private:
  bool isDone = false;  // an impact step is pending; contacts meanwhile are dropped

 public:
  // Cracked............
  bool IsinAir = false;
  bool IsFinished = false;
  Ref<Material> ObjMaterial;
  std::vector<Ref<Texture>> DamagedTexture;  // [0] intact, then increasing damage; 2 or more

 private:
  vec3 ObjCurpos{0};
  int bouncecounter = 0;  // every impact step counts towards the damage textures

 public:
  void awake() override {
    this->log().write("Called");
    Throwable::showIntact(ObjMaterial.get(), DamagedTexture);
    rb = this->template getComponent<Rigidbody>();
    Throwable::setSurface(physicsmaterial.get(), 1, 0.5f);
  }
  void onEnable() override { this->takeBounceNumbers(MaxBounce, AproxBounce); }
  void onTriggerEnter(Collider& other) override { this->checkZone(other); }
  void onCollisionEnter(const Collision& collision) override {
    if (isDone) return;
    isDone = true;
    this->startRoutine(HitImpact(collision));
  }
  void update() override { this->detectRest(rb.get(), physicsmaterial.get(), IsFinished); }
  void onDestroy() override { Throwable::showIntact(ObjMaterial.get(), DamagedTexture); }

  Routine HitImpact(Collision collision) {
    co_await WaitForSecondsRealtime{Throwable::kImpactDelay};
    impactStep(collision);
  }

  bool impactPending() const { return isDone; }

 private:
  static constexpr float kPushForward = 7;
  static constexpr float kSpentDrag = 1;

  void impactStep(const Collision& collision) {
    GameManager* gm = Throwable::controller();
    const float speed = Throwable::impactSpeed(collision);
    const bool live = gm && gm->IsOutforCrack;

    count += 1;
    if (live && (speed > Throwable::kHardImpact || !Derived::kDustOnlyWhenHard))
      this->sparkAndDust(collision, speed);
    if (speed > Throwable::kSoundImpact && live) this->PlayCollisionSound(collision, speed);
    if (!this->pushWhileBouncesLeft(rb.get(), count, AproxBounce, Derived::kPushUp, kPushForward) && rb)
      rb->setDrag(kSpentDrag);
    this->deadAtLastZone(physicsmaterial.get());
    Throwable::advanceDamage(ObjMaterial.get(), DamagedTexture, bouncecounter, CurrentTextureIndex,
                             texturechangecounter);
    isDone = false;
    if (gm) gm->DoVibrateOnBounce();
  }
};

}  // namespace tr
