#include "throwables/cpu_behaviour.h"

#include <algorithm>

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace tr {

namespace {
constexpr float kPushUp = 15, kPushForward = 10;
}  // namespace

// ---------------------------------------------------------------- hooks

void CPUBehaviour::makeRoom() {
  Hited.clear();
  Hited.reserve(32);  // the parts a flight's contacts list, made room for now rather than then
  makeRoomForLooseParts();
}

bool CPUBehaviour::ignores(const Collision& collision) const {
  const GameObject* other = collision.gameObject.get();
  return other && other->compareTag("Object Parts");
}

void CPUBehaviour::listContact(const Collision& collision) {
  Ref<GameObject> part(contactPart(collision));
  if (std::find(Hited.begin(), Hited.end(), part) != Hited.end()) log().write("Already In");
  else Hited.push_back(part);
}

// ---------------------------------------------------------------- operations

void CPUBehaviour::impactStep(const Collision& collision) {
  GameManager* gm = controller();
  const float speed = impactSpeed(collision);
  const bool live = gm && gm->IsOutforCrack;

  count += 1;
  if (speed > kHardImpact) {
    // Entries go while i grows, so at most half the listed parts (rounded up) come loose.
    for (size_t i = 0; i < Hited.size(); ++i) {
      if (!chance()) continue;
      const int j = random().range(0, static_cast<int>(Hited.size()));
      if (GameObject* part = Hited[static_cast<size_t>(j)].get()) setLoose(*part);
      Hited.erase(Hited.begin() + j);
    }
    if (live) sparkAndDust(collision, speed);
  }
  Hited.clear();

  if (speed > kSoundImpact && live) PlayCollisionSound(collision, speed);
  // Spent pushes leave the drag as it is.
  pushWhileBouncesLeft(kPushUp, kPushForward);
  deadAtLastZone();
  isDone = false;
  if (gm) gm->DoVibrateOnBounce();
}

}  // namespace tr
