#pragma once
// The retro television: the richest throwable. Each impact, 0.1 s later, breaks glass in two
// batches, cracks or drops the parts that took contacts, shows sparks and dust, plays an impact
// sound, pushes the set while bounces remain, swaps its damage texture and buzzes the phone.

#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "throwables/throwable_behaviour.h"

namespace tr {

class AudioClip;

class RetroTVBehaviour final : public ThrowableBehaviour<RetroTVBehaviour> {
 public:
  std::string AvoidCollision;    // name of an object whose contacts are ignored
  std::vector<Collision> Hited;  // contacts collected for the next hard impact

  // Cracked............
  std::vector<Ref<Texture>> DamagedTexture;  // [0] intact, then increasing damage; 2 or more
  std::vector<Ref<GameObject>> GlassParts;   // the 14 glass pieces
  std::vector<Ref<GameObject>> TempObj;
  std::vector<Ref<MeshCollider>> AllParts;

  void BreakGlass(const Collision& collision, int startval, int endval);
  Routine ActivateCrackedParts(Ref<GameObject> obj);
  void PlaySpecifiedClip(vec3 pos, const AudioClip& audioclip);

  int hardImpacts() const { return bouncecounter; }

 private:
  friend class ThrowableBehaviour<RetroTVBehaviour>;
  void makeRoom();
  // Contacts with AvoidCollision and with its own glass.
  bool ignores(const Collision& collision) const;
  void listContact(const Collision& collision) { listHit(collision); }
  void impactStep(const Collision& collision);
  void crackOrDrop(GameObject& part);
  // Hited's entries taken from and given back to spareHits_, whose contact lists keep their
  // room, so listing a contact does not take the heap.
  void listHit(const Collision& collision);
  void dropHit(size_t i);
  void clearHits();
  static constexpr size_t kKeptHits = 32;
  NotCopied<std::vector<Collision>> spareHits_;
};

}  // namespace tr
