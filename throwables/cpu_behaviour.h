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
  Ref<ParticleSystem> SparkingParticle;
  std::vector<Ref<GameObject>> Hited;  // parts that took a contact since the last step, once each

  // Cracked............
  std::vector<Ref<GameObject>> GlassParts;
  std::vector<Ref<MeshCollider>> AllParts;

  void awake() override;
  void onEnable() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(const Collision& collision) override;
  void update() override;

  Routine HitImpact();  // the impact step for the held report, after a short wait

 private:
  void impactStep(const Collision& collision);
};

}  // namespace tr
