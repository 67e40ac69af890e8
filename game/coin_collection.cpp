/*
 * Carries one payout coin from launch to credit, then deactivates it so the pool can hand it out
 * again. Both start() and a flagged update() lead to Launch(), which credits a hidden coin at once
 * or tweens a visible one towards Arrive().
 */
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

void CoinCollection::Taken() {
  hideAt_ = -1;
  // Before the first start() nothing is flagged, since start() launches by itself; flagging here
  // too would credit the coin twice.
  if (started_) launchDue_ = true;
}

void CoinCollection::start() {
  started_ = true;
  Launch();
}

void CoinCollection::update() {
  if (launchDue_) {
    launchDue_ = false;
    Launch();
    return;
  }
  // Negative means no hide is pending; the tiny tolerance absorbs rounding in the summed time.
  if (hideAt_ >= 0 && time().time + 1e-9 >= hideAt_) {
    hideAt_ = -1;
    gameObject().setActive(false);  // back to the pool
  }
}

void CoinCollection::Launch() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  if (!doAnimation) {
    gm->SetCoins();
    if (gm->TxtCoin) gm->TxtCoin->setText(std::to_string(gm->ShownCoins()));
    // Unseen all along; hidden now so a later payout can take it again.
    gameObject().setActive(false);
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
    // Must precede the label's text: with 150 stored and 30 still to arrive it shows 120, and this
    // call makes it 121.
    gm->SetCoins();
    if (gm->TxtCoin) gm->TxtCoin->setText(std::to_string(gm->ShownCoins()));
  }
  if (auto* sound = getComponent<AudioSource>()) sound->play();
  if (gm && gm->CoinPouchParticle && gm->CoinPauch) {
    GameObject* burst = instantiate(gm->CoinPouchParticle->gameObject(), gm->CoinPauch.get());
    destroy(*burst, kLinger);
  }
  // Until then the coin stays active, so the payout cannot take it.
  hideAt_ = time().time + kLinger;
}

}  // namespace tr
