#pragma once
// The computer case: no glass and no damage texture; each hard impact sheds some of the parts
// that touched since the last impact step, and its push goes further forward.

#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "throwables/throwable.h"

namespace tr {

class CPUBehaviour final : public Behaviour<CPUBehaviour, Throwable> {
 public:
  std::vector<Ref<GameObject>> Tempppp;
  Ref<Rigidbody> rb;
  Ref<PhysicsMaterial> physicsmaterial;
  Ref<ParticleSystem> SparkingParticle;
  int MaxBounce = 0;    // copied at each activation, not consulted
  int AproxBounce = 0;  // impact steps numbered below it push
  int count = 0;        // impact steps run so far
  int CurrentTextureIndex = 0;
  int texturechangecounter = 0;

 private:
  bool isDone = false;  // an impact step is pending

 public:
  std::vector<Ref<GameObject>> Hited;  // parts that took a contact since the last step, once each

  // Cracked............
  bool IsinAir = false;
  bool IsFinished = false;
  Ref<Material> ObjMaterial;
  std::vector<Ref<GameObject>> GlassParts;
  std::vector<Ref<MeshCollider>> AllParts;

 private:
  vec3 ObjCurpos{0};
  int bouncecounter = 0;

 public:
  void awake() override;
  void onEnable() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(const Collision& collision) override;
  void update() override;

  Routine HitImpact(Collision collision);

  bool impactPending() const { return isDone; }

 private:
  void impactStep(const Collision& collision);
};

}  // namespace tr
