/*
 * Holds the flight logic the throwables share: contact effects, pushes, damage textures, loose
 * parts and the end of the flight. takeBounceNumbers must run before the first impact, as it sets
 * the start height, the flight clock and the bounce limit that later calls compare against. Impact
 * steps raise count and then ask pushWhileBouncesLeft for a push, while detectRest, run from
 * update, decides separately when the flight is over. Tuning and effect templates come from the
 * controller, and the helpers that need it do nothing when there is none.
 */
#include "throwables/throwable.h"

#include "game/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace tr {

namespace {
constexpr float kEffectLife = 3;      // scaled seconds a particle copy or sound emitter lives
constexpr float kVolumeDivisor = 20;  // impact speed 20 plays at full volume
constexpr float kMinPitch = 1, kMaxPitch = 3;
constexpr float kRestSpeed = 0.5f;   // slower than this the surface goes dead
constexpr float kStillSpeed = 0.2f;  // this slow or slower the object has come to rest
constexpr int kLastZone = 10;
}  // namespace

float Throwable::impactSpeed(const Collision& collision) {
  return glm::length(collision.relativeVelocity);
}

// Takes the part from the first contact alone; null when the report has no contacts or the
// collider is gone.
GameObject* Throwable::contactPart(const Collision& collision) {
  if (collision.contacts.empty()) return nullptr;
  Collider* collider = collision.contacts.front().thisCollider.get();
  return collider ? &collider->gameObject() : nullptr;
}

GameManager* Throwable::controller() { return GameManager::Instance.get(); }

// True for one of the two draws, 0 and 1, so half the time.
bool Throwable::chance() { return random().range(0, 2) == 1; }

void Throwable::DoParticleImpact(const Collision& collision, const GameObject& particle,
                                 Transform* parent) {
  if (collision.contacts.empty()) return;
  const ContactPoint& contact = collision.contacts.front();
  GameObject* copy;
  if (parent) {
    copy = instantiate(particle, parent);
    copy->transform().setLocalPosition(vec3(0));
  } else {
    // Without a parent the copy stands at the contact, its up axis turned to the surface normal.
    copy = instantiate(particle, contact.point, fromToRotation(kUp, contact.normal));
  }
  destroy(*copy, kEffectLife);
}

void Throwable::PlayCollisionSound(const Collision& collision, float HitImpactvalue) {
  GameManager* gm = controller();
  if (!gm || collision.contacts.empty() || !gm->AudioSourcePrefab || gm->SoundCollision.empty())
    return;
  const ContactPoint& contact = collision.contacts.front();
  const int i = random().range(0, static_cast<int>(gm->SoundCollision.size()));
  GameObject* emitter =
      instantiate(*gm->AudioSourcePrefab, contact.point, fromToRotation(kUp, contact.normal));
  if (auto* source = emitter->getComponent<AudioSource>()) {
    // A speed of 10 gives 0.5. The quotient is not capped here, so speeds over 20 give more than
    // 1.
    source->volume = HitImpactvalue / kVolumeDivisor;
    source->pitch = random().range(kMinPitch, kMaxPitch);
    source->clip = gm->SoundCollision[static_cast<size_t>(i)];
    source->play();
  }
  destroy(*emitter, kEffectLife);
}

void Throwable::takeBounceNumbers() {
  thrownFrom_ = transform().position().y;
  liveSeconds_ = 0;
  GameManager* gm = controller();
  if (!gm) return;
  // The controller works out its bounce numbers in this call, so they are read only after it.
  gm->SetApproxBounce_BasedOnThrowForce();
  MaxBounce = gm->MaxBounce;
  AproxBounce = gm->AproxBounce;
}

void Throwable::checkZone(Collider& other) {
  GameManager* gm = controller();
  if (gm && other.gameObject().compareTag("Xx")) gm->SetXx(other.transform());
}

void Throwable::detectRest() {
  GameManager* gm = controller();
  Rigidbody* body = rb.get();
  if (IsFinished || !gm || !gm->IsOutforCrack || !body) return;
  // The clock runs only once the controller reports the object out, so time before that does not
  // count towards kLongestFlight.
  liveSeconds_ += time().deltaTime;
  const bool fallen = body->worldCenterOfMass().y < thrownFrom_ - kFallenBelow;
  const bool lost = fallen || liveSeconds_ > kLongestFlight;
  // Two thresholds bring the object to rest. At 0.4 the surface loses bounce and friction but the
  // flight goes on; at 0.2 or less it finishes. A lost object skips both, as it may never slow
  // down.
  if (!lost && glm::length(body->velocity()) > kRestSpeed) return;
  setSurface(physicsmaterial.get(), 0, 0);
  if (lost)
    log().write(fallen ? "Fell off the field: finished anyway"
                       : "Never came to rest: finished anyway");
  if (lost || glm::length(body->velocity()) <= kStillSpeed) {
    // Set before the routine starts, so later updates return early and the level is finished once.
    IsFinished = true;
    startRoutine(gm->OnFinishLevel());
  }
}

void Throwable::setSurface(PhysicsMaterial* material, float bounciness, float friction) {
  if (!material) return;
  material->bounciness = bounciness;
  material->dynamicFriction = friction;
  material->staticFriction = friction;
}

void Throwable::sparkAndDust(const Collision& collision, float speed) {
  GameManager* gm = controller();
  if (!gm) return;
  // Each effect has its own speed limit and its own draw, so a hard impact may show both, one or
  // neither.
  if (speed > kHardImpact && chance() && gm->SparkPraticle)
    DoParticleImpact(collision, gm->SparkPraticle->gameObject(), nullptr);
  if (speed > kDustImpact && chance() && gm->DustPraticle)
    DoParticleImpact(collision, gm->DustPraticle->gameObject(), nullptr);
}

bool Throwable::pushWhileBouncesLeft(float up, float forward) {
  GameManager* gm = controller();
  // The caller has already counted this impact: with AproxBounce at 3, impacts 1 and 2 push and
  // the third is refused. Zone 10 refuses pushes whatever the count.
  if (!gm || count >= AproxBounce || gm->Xx > kLastZone - 1) return false;
  const float x = random().range(-1.f, 1.f);
  // The whole part of the energy plus the base: one more only at full energy.
  const float y = static_cast<float>(static_cast<int>(gm->energyvalue + up));
  if (Rigidbody* body = rb.get()) body->addImpulse(vec3(x, y, forward));
  // True means bounces were left, even if there was no body to push.
  return true;
}

void Throwable::deadAtLastZone() {
  GameManager* gm = controller();
  if (gm && gm->Xx == kLastZone) setSurface(physicsmaterial.get(), 0, 0);
}

void Throwable::setLoose(GameObject& part) {
  GameManager* gm = controller();
  part.transform().setParent(gm ? gm->EmptyGameobject.get() : nullptr, true);
  // As a trigger the part no longer blocks what it meets, so it falls away without disturbing the
  // rest of the set.
  if (auto* collider = part.getComponent<MeshCollider>()) collider->setTrigger(true);
  // A part listed twice may come up again once loose: it keeps the one body it was given.
  if (!part.getComponent<Rigidbody>()) part.addComponent<Rigidbody>();
}

void Throwable::makeRoomForLooseParts() {
  size_t parts = 0;
  auto visit = [&](auto& self, GameObject& go) -> void {
    ++parts;
    // One place more than the object has now, for the body setLoose may add. The walk counts the
    // root and all its descendants, so the bodies reserved below cover every part coming loose.
    go.reserveComponents(go.components().size() + 1);
    for (Transform* child : go.transform().children()) self(self, child->gameObject());
  };
  visit(visit, gameObject());
  Rigidbody::reserve(parts);
}

void Throwable::advanceDamage(const std::vector<Ref<Texture>>& textures) {
  Material* material = ObjMaterial.get();
  const int b = bouncecounter;
  bouncecounter = b + 1;
  const int length = static_cast<int>(textures.size());
  int show;
  // The first call shows texture 1 and sets texturechangecounter to 1. The next change needs b to
  // be 3, the fourth call, which sets it to 4, and the one after comes at b 6, the seventh. Once
  // CurrentTextureIndex reaches the length, the last texture stays.
  if (b == 0) show = 1;
  else if (b == texturechangecounter + 2 && CurrentTextureIndex < length)
    show = CurrentTextureIndex;
  else return;
  if (material && show >= 0 && show < length)
    material->setMainTexture(textures[static_cast<size_t>(show)]);
  // Moves on even when no texture could be set, so the rhythm of changes does not depend on the
  // material.
  CurrentTextureIndex += 1;
  texturechangecounter = bouncecounter;
}

void Throwable::showIntact(const std::vector<Ref<Texture>>& textures) const {
  Material* material = ObjMaterial.get();
  if (material && !textures.empty()) material->setMainTexture(textures.front());
}

}  // namespace tr
