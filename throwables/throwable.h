#pragma once
// What the four throwable kinds share: the bounce and damage state, the impact particles and
// sound, the bounce numbers taken at the throw, the multiplier zone check, rest detection and the
// level finish it starts, parts set loose, the bounce push and the damage texture sequence. Each
// kind keeps its own parts and its own impact step.

#include <vector>

#include "platform/core/collision.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_material.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace tr {

class GameManager;
class Rigidbody;

class Throwable : public Component {
 public:
  // Above this impact speed an impact is hard: parts crack or fall, sparks fly, damage shows.
  static constexpr float kHardImpact = 5;
  static constexpr float kDustImpact = 3;
  static constexpr float kSoundImpact = 2;
  // Waits of the impact step and the cracked-version swap, in real seconds.
  static constexpr float kImpactDelay = 0.1f;
  // Past these an object can no longer come to rest on the field (see detectRest).
  static constexpr float kFallenBelow = 5;     // units under its height at the throw
  static constexpr float kLongestFlight = 60;  // scaled seconds of live rest detection

  // The state every kind carries, under the scene data's names.
  Ref<Rigidbody> rb;                     // own body, looked up at creation
  Ref<PhysicsMaterial> physicsmaterial;  // the colliders' material, rewritten at run time
  int MaxBounce = 0;                     // copied at each activation, not consulted
  int AproxBounce = 0;                   // impact steps numbered below it push
  int count = 0;                         // impact steps run so far
  int CurrentTextureIndex = 0;
  int texturechangecounter = 0;
  bool IsinAir = false;
  bool IsFinished = false;  // came to rest; the level finish has started
  Ref<Material> ObjMaterial;

  bool impactPending() const { return isDone; }

  // A particle effect at the contact, facing along its normal, or riding at `parent`'s origin;
  // gone 3 s later.
  void DoParticleImpact(const Collision& collision, const GameObject& particle, Transform* parent);
  // A random impact sound at the contact: volume HitImpactvalue / 20, random pitch 1 to 3.
  void PlayCollisionSound(const Collision& collision, float HitImpactvalue);

  // Length of the report's relative velocity, world units per second.
  static float impactSpeed(const Collision& collision);
  // The scene object of the collider that took the report's first contact, or null.
  static GameObject* contactPart(const Collision& collision);

 protected:
  bool isDone = false;  // an impact step is pending
  // The report the pending impact step handles. Held here, with room for a report's contacts,
  // rather than copied into the waiting routine, whose copy would take the heap each impact.
  void holdImpact(const Collision& collision) { held_.value = collision; }
  const Collision& heldImpact() const { return held_.value; }
  // Contacts a held report has room for before it grows.
  static constexpr size_t kHeldContacts = 16;
  vec3 ObjCurpos{0};
  int bouncecounter = 0;  // impacts counted for the damage textures

  // The scene's controller, or null in a scene without one.
  static GameManager* controller();
  // Chance 1/2 from the shared generator.
  bool chance();

  // At each activation: the controller sets the numbers from the energy, then they are copied.
  void takeBounceNumbers();
  // A trigger volume tagged "Xx" is a multiplier zone: report it to the controller.
  void checkZone(Collider& other);
  // Each frame once live: nearly still makes the material dead, still finishes the level once.
  // An object that can never come to rest on the field finishes the level all the same, so no
  // level is left without its finish panel: one fallen well below the height it was thrown
  // from (through or off the ground), or one still moving long after every throw has settled.
  void detectRest();
  static void setSurface(PhysicsMaterial* material, float bounciness, float friction);

  // Spark and dust at a contact (each drawn only when its speed test passes).
  void sparkAndDust(const Collision& collision, float speed);
  // The push of an impact step while bounces remain and the last zone is below 10: an impulse
  // (random -1..1, whole part of energy + up, forward). False when no push is due.
  bool pushWhileBouncesLeft(float up, float forward);
  // Zone 10 makes the surface dead.
  void deadAtLastZone();
  // Moves a part under the controller's neutral parent, keeping its place, makes its mesh
  // collider a trigger and gives it a body of its own.
  void setLoose(GameObject& part);
  // Room, made at creation, for every part of this object to be set loose during play: a body
  // each, and a place for it on the part.
  void makeRoomForLooseParts();
  // One counted impact for the damage textures: the first shows entry 1, then every third one
  // shows the next entry until the array runs out.
  void advanceDamage(const std::vector<Ref<Texture>>& textures);
  void showIntact(const std::vector<Ref<Texture>>& textures) const;

 private:
  float thrownFrom_ = 0;   // world height of the object at its last activation (the throw)
  float liveSeconds_ = 0;  // scaled seconds rest detection has watched the flight
  // Each copy makes its own room; a copy holds no report.
  struct HeldCollision {
    Collision value;
    HeldCollision() { value.contacts.reserve(kHeldContacts); }
    HeldCollision(const HeldCollision&) : HeldCollision() {}
    HeldCollision& operator=(const HeldCollision&) {
      std::vector<ContactPoint> room = std::move(value.contacts);
      room.clear();
      value = Collision{};
      value.contacts = std::move(room);
      return *this;
    }
  };
  HeldCollision held_;
};

}  // namespace tr
