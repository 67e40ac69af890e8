/*
 * Turns the television's contacts into cracked or loose parts, broken glass, effects and a push.
 * Reports gather in Hited as contacts arrive, and impactStep, run by the base class's HitImpact
 * after its wait, uses them up on a hard impact. The records travel between Hited and spareHits_,
 * so their contact buffers are reused. count picks the glass batch, and clearing isDone lets the
 * next contact start another step.
 */
#include "throwables/retro_tv_behaviour.h"

#include "game/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/mesh_renderer.h"

namespace tr {

namespace {
constexpr int kFirstBatchStart = 0, kFirstBatchEnd = 6;
constexpr int kSecondBatchStart = 7, kSecondBatchEnd = 13;
constexpr int kSecondBatchStep = 3;  // the third impact step, if hard, breaks the rest
constexpr float kPushUp = 15, kPushForward = 5;
constexpr float kSpentDrag = 2;
constexpr float kGlassSpread = 2;     // each impulse axis is twice a draw in -2..2
constexpr float kEmitterTail = 0.5f;  // the glass emitter outlives its clip by this much
}  // namespace

// ---------------------------------------------------------------- hooks

void RetroTVBehaviour::makeRoom() {
  clearHits();
  // Room for the contacts of a busy flight, made now rather than during it.
  Hited.reserve(kKeptHits);
  spareHits_->reserve(kKeptHits);
  // clearHits has just emptied Hited, so this tops the spares up to 32: with 3 there already, 29
  // are added.
  while (spareHits_->size() + Hited.size() < kKeptHits) {
    spareHits_->emplace_back();
    spareHits_->back().contacts.reserve(kHeldContacts);
  }
  makeRoomForLooseParts();
}

bool RetroTVBehaviour::ignores(const Collision& collision) const {
  const GameObject* other = collision.gameObject.get();
  return other && (other->name == AvoidCollision || other->name == "Glass Parts");
}

// ---------------------------------------------------------------- operations

void RetroTVBehaviour::listHit(const Collision& collision) {
  // When a long run of soft impacts has used up the spares, the report is copied into a fresh
  // entry, which joins the spares later.
  if (spareHits_->empty()) {
    Hited.push_back(collision);
    return;
  }
  Hited.push_back(std::move(spareHits_->back()));
  spareHits_->pop_back();
  Hited.back() = collision;  // into the kept contact list
}

void RetroTVBehaviour::dropHit(size_t i) {
  spareHits_->push_back(std::move(Hited[i]));
  Hited.erase(Hited.begin() + static_cast<std::ptrdiff_t>(i));
}

void RetroTVBehaviour::clearHits() {
  for (Collision& c : Hited) spareHits_->push_back(std::move(c));
  Hited.clear();
}

void RetroTVBehaviour::impactStep(const Collision& collision) {
  GameManager* gm = controller();
  const float speed = impactSpeed(collision);
  const bool live = gm && gm->IsOutforCrack;

  const int n = count;
  count = n + 1;
  // Pieces 0 to 6 break on the first step at any speed. The second batch needs count to be exactly
  // 3, so a soft third step does not pass it on to the fourth.
  if (n == 0) BreakGlass(collision, kFirstBatchStart, kFirstBatchEnd);
  else if (count == kSecondBatchStep && speed > kHardImpact)
    BreakGlass(collision, kSecondBatchStart, kSecondBatchEnd);

  // Soft impacts leave the list growing until the next hard one.
  if (speed > kHardImpact) {
    if (Hited.size() == 1) {
      if (chance())
        if (GameObject* part = contactPart(Hited.front())) crackOrDrop(*part);
    } else if (Hited.size() >= 2) {
      // Each trial removes at most one entry, so a list of two still has a front for the second. A
      // front part that cracks stays listed and may be taken twice.
      for (int trial = 0; trial < 2; ++trial) {
        if (!chance()) continue;
        GameObject* first = contactPart(Hited.front());
        if (first && first->transform().childCount() > 0) {
          startRoutine(ActivateCrackedParts(Ref<GameObject>(first)));
          continue;
        }
        const int i = random().range(0, static_cast<int>(Hited.size()));
        if (GameObject* part = contactPart(Hited[static_cast<size_t>(i)])) setLoose(*part);
        dropHit(static_cast<size_t>(i));
      }
    }
    clearHits();
    if (live) sparkAndDust(collision, speed);
  }

  if (speed > kSoundImpact && live) PlayCollisionSound(collision, speed);

  // The push happens inside this condition, so it must stay the left operand.
  if (!pushWhileBouncesLeft(kPushUp, kPushForward) && rb) rb->setDrag(kSpentDrag);
  deadAtLastZone();

  // Until this clears, new contacts are listed but cannot overwrite the held report that collision
  // refers to; nothing below reads it.
  isDone = false;

  if (speed > kHardImpact) advanceDamage(DamagedTexture);
  if (gm) gm->DoVibrateOnBounce();
}

void RetroTVBehaviour::crackOrDrop(GameObject& part) {
  if (part.transform().childCount() > 0) startRoutine(ActivateCrackedParts(Ref<GameObject>(part)));
  else setLoose(part);
}

// Both ends of the range are included; indices outside GlassParts and null entries are skipped.
void RetroTVBehaviour::BreakGlass(const Collision& collision, int startval, int endval) {
  GameManager* gm = controller();
  if (!gm || collision.contacts.empty()) return;
  if (gm->GlassCrackClip) PlaySpecifiedClip(collision.contacts.front().point, *gm->GlassCrackClip);
  if (gm->GlassPraticle) DoParticleImpact(collision, gm->GlassPraticle->gameObject(), &transform());
  for (int i = startval; i <= endval; ++i) {
    if (i < 0 || i >= static_cast<int>(GlassParts.size())) continue;
    GameObject* piece = GlassParts[static_cast<size_t>(i)].get();
    if (!piece) continue;
    piece->transform().setParent(gm->EmptyGameobject.get(), true);
    auto* body = piece->getComponent<Rigidbody>();
    if (!body) body = piece->addComponent<Rigidbody>();
    // Separate draws fix which one goes to which axis, since C++ leaves argument order open. A
    // draw of 1.5 gives 3.
    const float x = kGlassSpread * random().range(-2.f, 2.f);
    const float y = kGlassSpread * random().range(-2.f, 2.f);
    const float z = kGlassSpread * random().range(-2.f, 2.f);
    body->addImpulse(vec3(x, y, z));
  }
}

// obj is taken by value so that the routine keeps its own Ref across the wait, after which the
// part is checked again.
Routine RetroTVBehaviour::ActivateCrackedParts(Ref<GameObject> obj) {
  co_await WaitForSecondsRealtime{kImpactDelay};
  if (!obj || obj->transform().childCount() == 0) co_return;
  obj->transform().child(0)->gameObject().setActive(true);
  if (auto* collider = obj->getComponent<MeshCollider>()) collider->setEnabled(false);
  if (auto* renderer = obj->getComponent<MeshRenderer>()) renderer->setEnabled(false);
}

void RetroTVBehaviour::PlaySpecifiedClip(vec3 pos, const AudioClip& audioclip) {
  GameManager* gm = controller();
  if (!gm || !gm->AudioSourcePrefab) return;
  GameObject* emitter = instantiate(*gm->AudioSourcePrefab, pos, quat(1, 0, 0, 0));
  if (auto* source = emitter->getComponent<AudioSource>()) {
    source->clip = gm->GlassCrackClip;
    source->play();
  }
  // Runs even without an AudioSource, so no emitter is left behind; a 1.5 s clip gives it 2 s.
  destroy(*emitter, audioclip.length() + kEmitterTail);
}

}  // namespace tr
