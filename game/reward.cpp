// Multiplier zones, the level finish and the coin payout: each zone the thrown object enters
// becomes the multiplier; at rest the next level is stored with the plain reward, 10 coins per
// zone number, and the finish panel offers that reward multiplied by the reward tracker or not;
// at the press the balance takes what the choice adds, the coins count up on the label as a
// handful fly into the pouch, the music fades and the scene loads again for the next level.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/audio_manager.h"
#include "game/coin_collection.h"
#include "game/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_tweens.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/number_text.h"
#include "platform/core/transform_tweens.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_tweens.h"

namespace tr {

namespace {
constexpr float kZoneSink = 5, kZoneSinkSeconds = 3;  // unscaled, linear
constexpr float kLabelPopSeconds = 0.5f, kLabelPopScale = 3;
constexpr float kLabelResetSeconds = 0.001f;
constexpr float kRestToPanel = 1;       // real seconds from rest to the finish panel
constexpr float kPanelToDecline = 2;    // real seconds until the no-thanks button shows
constexpr int kVisibleCoinGroups = 10;  // about this many coins fly for a large total
constexpr float kCoinInterval = 0.05f;  // real seconds between flying coins
constexpr float kMusicFadeSeconds = 2;  // scaled
constexpr float kReloadAfterCoins = 2;  // real seconds
constexpr int kGameSceneIndex = 0;

}  // namespace

// ---------------------------------------------------------------- zones

void GameManager::SetXx(Transform& other) {
  GameObject& zone = other.gameObject();
  std::optional<int> number = parseWholeNumber<int>(zone.name);
  if (!number) {
    // Zones are named by their number; anything else is a fault in the scene, not a zone.
    log().write("Multiplier zone \"" + zone.name + "\" is not named by a number: ignored");
    return;
  }
  Xx = *number;
  if (auto* box = zone.getComponent<BoxCollider>()) box->setEnabled(false);
  tweenLocalAxis(other, Axis::Y, other.localPosition().y - kZoneSink, kZoneSinkSeconds)
      .setEase(Ease::Linear)
      .setUnscaled();

  if (!TxtXx) return;
  TxtXx->setText(std::to_string(Xx) + "x");
  if (Text* child = TxtXxChild.get()) {
    child->setText(TxtXx->text());
    tweenAlpha(*child, 0, kLabelPopSeconds).setUnscaled();
    Ref<Text> copy(child);
    tweenScale(child->transform(), kLabelPopScale, kLabelPopSeconds)
        .setEase(Ease::Linear)
        .setUnscaled()
        .onComplete([copy] {
          // Ready for the next zone.
          if (!copy) return;
          copy->transform().setLocalScale(1);
          tweenAlpha(*copy, 1, kLabelResetSeconds).setUnscaled();
        });
  }
  if (auto* tone = TxtXx->getComponent<AudioSource>()) {
    tone->play();
    // Set in the frame of the play, so it is heard at this pitch: 0.6 at zone 1, 1.5 at zone 10.
    tone->pitch = static_cast<float>(Xx) / 10.f + 0.5f;
  }
}

// ---------------------------------------------------------------- finish

Routine GameManager::OnFinishLevel() {
  Ref<GameManager> self(this);
  co_await WaitForSecondsRealtime{kRestToPanel};
  if (!self) co_return;

  if (EnergyPanel) EnergyPanel->setActive(false);
  // A level that came to rest before any zone (Xx 0) has no emoji and a reward of 0.
  const bool hasEmoji = Xx >= 1 && Xx <= static_cast<int>(Emojis.size());
  if (EmojiIMage) {
    if (hasEmoji) EmojiIMage->sprite = Emojis[static_cast<size_t>(Xx - 1)];
    EmojiIMage->gameObject().setActive(hasEmoji);
  }
  Rewardvalue = Xx * CoinsPerZone;
  if (TxtReward) TxtReward->setText(std::to_string(Rewardvalue));
  // The level is won whole as the panel shows: leaving on it starts the next level on the next
  // launch, with the plain reward; the press adds what the tracker multiplies.
  storeWonLevel(Rewardvalue);
  if (FinishPanel) FinishPanel->setActive(true);
  if (TxtXx) TxtXx->gameObject().setActive(false);

  co_await WaitForSecondsRealtime{kPanelToDecline};
  if (!self) co_return;
  if (BtnNothanks) BtnNothanks->gameObject().setActive(true);
}

// ---------------------------------------------------------------- payout

void GameManager::OnGetRewardXClick() {
  if (RewardTrackerAnimation) RewardTrackerAnimation->stop();
  if (TxtReward) TxtReward->setText(std::to_string(Rewardvalue * RewardXx));
  startRoutine(GenerateCoinOnFinish());
}

void GameManager::OnNoThanksClick() { startRoutine(GenerateCoinOnFinish()); }

Routine GameManager::GenerateCoinOnFinish() {
  Ref<GameManager> self(this);
  // In the frame of the press, before any further press is handled.
  IsLevelComplete = true;
  if (BtnGetReward) BtnGetReward->interactable = false;
  if (BtnNothanks) BtnNothanks->interactable = false;
  if (RewardTrackerAnimation) RewardTrackerAnimation->stop();

  int total = 0;
  if (TxtReward) {
    if (std::optional<int> parsed = parseWholeNumber<int>(TxtReward->text())) total = *parsed;
    else log().write("Reward label \"" + TxtReward->text() + "\" is not a number: no coins paid");
  }
  const int step = total / kVisibleCoinGroups;
  storeReward(total);
  wonLevelStored_ = false;  // paid: a later payout (none in play) adds to this balance

  // The first coin and every step-th after it fly; every coin credits one. The coins come from
  // the pool, made here once for the whole payout, so no coin costs the heap in later frames.
  readyCoinPool(total);
  size_t cursor = 0;
  int k = 0;
  for (int i = 1; i <= total && CoinPrefab; ++i) {
    GameObject* coin = takeCoin(cursor);
    if (!coin) break;
    if (k == 0) {
      if (auto* collection = coin->getComponent<CoinCollection>()) collection->doAnimation = true;
      co_await WaitForSecondsRealtime{kCoinInterval};
      if (!self) co_return;
    } else {
      if (auto* sound = coin->getComponent<AudioSource>()) sound->mute = true;
      coin->transform().setLocalScale(0);
    }
    k += 1;
    if (k >= step) k = 0;
  }

  if (AudioManager::Instance)
    if (auto* music = AudioManager::Instance->getComponent<AudioSource>())
      tweenVolume(*music, 0, kMusicFadeSeconds);
  co_await WaitForSecondsRealtime{kReloadAfterCoins};
  if (!self) co_return;
  engine().loadScene(kGameSceneIndex);
}

void GameManager::readyCoinPool(int count) {
  std::erase_if(coinPool_, [](const Ref<GameObject>& coin) { return !coin; });
  int free = 0;
  for (const Ref<GameObject>& coin : coinPool_)
    if (!coin->activeSelf()) ++free;
  if (free >= count) return;
  coinPool_.reserve(coinPool_.size() + static_cast<size_t>(count - free));
  for (; free < count; ++free)
    if (!addPooledCoin()) return;
}

GameObject* GameManager::addPooledCoin() {
  if (!CoinPrefab) return nullptr;
  // Copied from the template made inactive, so the coin wakes only when it is taken, as a fresh
  // copy would when instantiated.
  const bool templateActive = CoinPrefab->activeSelf();
  CoinPrefab->setActive(false);
  GameObject* coin = scene().instantiate(*CoinPrefab, CoinIcon.get());
  CoinPrefab->setActive(templateActive);
  coinPool_.emplace_back(coin);
  return coin;
}

GameObject* GameManager::takeCoin(size_t& cursor) {
  if (!CoinPrefab) return nullptr;
  GameObject* coin = nullptr;
  for (; cursor < coinPool_.size() && !coin; ++cursor) {
    GameObject* candidate = coinPool_[cursor].get();
    if (candidate && !candidate->activeSelf()) coin = candidate;
  }
  if (!coin) {
    // Only when something else took the coins readied for this payout.
    coin = addPooledCoin();
    if (!coin) return nullptr;
    cursor = coinPool_.size();
  }
  // Reset instead of made afresh: the template's placement, sound and flag.
  const Transform& from = CoinPrefab->transform();
  coin->transform().setLocalPosition(from.localPosition());
  coin->transform().setLocalRotation(from.localRotation());
  coin->transform().setLocalScale(from.localScale());
  auto* sound = coin->getComponent<AudioSource>();
  auto* templateSound = CoinPrefab->getComponent<AudioSource>();
  if (sound && templateSound) sound->mute = templateSound->mute;
  if (auto* collection = coin->getComponent<CoinCollection>()) {
    auto* templateCollection = CoinPrefab->getComponent<CoinCollection>();
    collection->doAnimation = templateCollection && templateCollection->doAnimation;
    collection->Taken();
  }
  coin->setActive(CoinPrefab->activeSelf());
  return coin;
}

}  // namespace tr
