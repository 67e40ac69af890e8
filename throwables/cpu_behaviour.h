#pragma once
// The computer case: no glass and no damage texture; each hard impact sheds some of the parts
// that touched since the last impact step, and its push goes further forward.

#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "throwables/throwable_behaviour.h"

namespace tr {

class CPUBehaviour final : public ThrowableBehaviour<CPUBehaviour> {
 public:
  std::vector<Ref<GameObject>> Tempppp;
  Ref<ParticleSystem> SparkingParticle;
  std::vector<Ref<GameObject>> Hited;  // parts that took a contact since the last step, once each

  // Cracked............
  std::vector<Ref<GameObject>> GlassParts;
  std::vector<Ref<MeshCollider>> AllParts;

 private:
  friend class ThrowableBehaviour<CPUBehaviour>;
  void makeRoom();
  // Contacts with its own loose parts.
  bool ignores(const Collision& collision) const;
  void listContact(const Collision& collision);
  void impactStep(const Collision& collision);
};

}  // namespace tr
