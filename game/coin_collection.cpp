#include "game/coin_collection.h"

#include <string>

#include "game/game_manager.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform_tweens.h"

namespace tr {

namespace {
constexpr float kFlightSeconds = 0.5f;  // unscaled, back-in
constexpr int kArrivalPulseMs = 10;
constexpr float kLinger = 1;  // scaled seconds the coin and its burst stay after arrival
}  // namespace

void CoinCollection::start() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  if (!doAnimation) {
    gm->SetCoins();
    if (gm->TxtCoin) gm->TxtCoin->setText(std::to_string(gm->GetCoins()));
    return;
  }
  if (!gm->CoinTarget) return;
  Ref<CoinCollection> self(this);
  tweenPosition(transform(), gm->CoinTarget->position(), kFlightSeconds)
      .setEase(Ease::InBack)
      .setUnscaled()
      .onComplete([self] {
        if (self) self->Arrive();
      });
}

void CoinCollection::Arrive() {
  Vibration::Vibrate(kArrivalPulseMs);
  GameManager* gm = GameManager::Instance.get();
  if (gm) {
    gm->SetCoins();
    if (gm->TxtCoin) gm->TxtCoin->setText(std::to_string(gm->GetCoins()));
  }
  if (auto* sound = getComponent<AudioSource>()) sound->play();
  if (gm && gm->CoinPouchParticle && gm->CoinPauch) {
    GameObject* burst = instantiate(gm->CoinPouchParticle->gameObject(), gm->CoinPauch.get());
    destroy(*burst, kLinger);
  }
  destroy(gameObject(), kLinger);
}

}  // namespace tr
