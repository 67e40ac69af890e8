#pragma once
// The safe: as heavy-handed as the barrel (no glass, no parts, contacts count only when no impact
// step is pending, the damage texture moves on at every step), but it throws up dust from
// medium impacts and its push lifts it twice as high.

#include <vector>

#include "platform/physics/rigidbody.h"
#include "throwables/throwable.h"

namespace tr {

class TijoriBehaviour final : public Behaviour<TijoriBehaviour, Throwable> {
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
  void awake() override;
  void onEnable() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(const Collision& collision) override;
  void update() override;
  void onDestroy() override;

  Routine HitImpact(Collision collision);

  bool impactPending() const { return isDone; }

 private:
  void impactStep(const Collision& collision);
};

}  // namespace tr
