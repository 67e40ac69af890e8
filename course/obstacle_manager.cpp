/*
 * A trigger entry by the player is routed to one behaviour, the object's name being tested before
 * its tags. The run-end and energy paths set IsTrigered first, which blocks later entries; the
 * knock-back path leaves it clear. Energy gates write their result into the shared GameManager,
 * whose bar and overlays then show it, and each part that is absent is skipped.
 */
#include "course/obstacle_manager.h"

#include <algorithm>

#include "game/game_manager.h"
#include "game/vibration.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform_tweens.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_tweens.h"

namespace tr {

namespace {
constexpr float kShrinkSeconds = 0.4f;  // unscaled: a spent gate goes even while time stands
constexpr float kDestroyAfter = 3;
constexpr float kBarSeconds = 0.3f;
constexpr float kFlashIn = 0.2f, kFlashOut = 1;
constexpr float kKnockPitch = 0.5f;
constexpr float kPulseGap = 0.1f;
}  // namespace

void ObstacleManager::start() {
  if (ThisAnimation) startRoutine(StartAnimation());
}

Routine ObstacleManager::StartAnimation() {
  // A random delay keeps neighbouring gates out of step.
  co_await WaitForSeconds{random().range(0.f, 1.f)};
  // Tested again because the reference may have emptied during the delay.
  if (ThisAnimation) ThisAnimation->play();
}

void ObstacleManager::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (IsTrigered) return;
  const GameObject& self = gameObject();
  if (self.name == "Run End") Behaviour_RunEnd();
  else if (self.compareTag("Obstacle 1")) Behaviour_Obstacle1();
  else if (self.compareTag("Obstacle 2")) Behaviour_Obstacle2();
  else if (self.compareTag("Obstacle 3")) Behaviour_Obstacle3();
  else if (self.compareTag("Obstacle 4")) Behaviour_Obstacle4();
}

// A wait follows each pulse, the last included: with two repeats the second pulse comes 0.1 s
// after the first, and the routine ends another 0.1 s later.
Routine ObstacleManager::DOVibrate(int repeat, int vibrate_value) {
  for (int i = 1; i <= repeat; ++i) {
    Vibration::Vibrate(vibrate_value);
    co_await WaitForSeconds{kPulseGap};
  }
}

void ObstacleManager::Behaviour_RunEnd() {
  IsTrigered = true;
  if (GameManager::Instance) GameManager::Instance->DoEndRun_TheCharacter();
}

void ObstacleManager::Behaviour_Obstacle1() { FireEnergyGate(true); }
void ObstacleManager::Behaviour_Obstacle2() { FireEnergyGate(false); }
void ObstacleManager::Behaviour_Obstacle3() { KnockBack(); }
void ObstacleManager::Behaviour_Obstacle4() { KnockBack(); }

void ObstacleManager::FireEnergyGate(bool up) {
  IsTrigered = true;
  // The shrinking object stays in the scene for a while, so its box stops taking part at once.
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
  tweenScale(transform(), 0, kShrinkSeconds).setEase(Ease::Linear).setUnscaled();
  SetEnergyBar();
  GameManager* gm = GameManager::Instance.get();
  if (gm) {
    Ref<ParticleSystem> particle = up ? gm->EnergyUpParticle : gm->EnergyDownParticle;
    if (particle) particle->play();
  }
  if (auto* sound = getComponent<AudioSource>()) {
    sound->pitch = random().range(0.7f, 1.5f);
    sound->play();
  }
  // Destruction is delayed so that the shrink, the sound and the vibration routine, which all
  // belong to this object, have time to run.
  destroy(gameObject(), kDestroyAfter);
  startRoutine(DOVibrate(1, 20));
  if (gm) {
    Ref<Image> overlay = up ? gm->EnergyFadeRed : gm->EnergyFadeBlack;
    if (overlay)
      tweenAlpha(*overlay, 1, kFlashIn).onComplete([overlay] {
        // The callback runs after the fade-in, so it holds its own reference and checks it again
        // before fading out.
        if (overlay) tweenAlpha(*overlay, 0, kFlashOut);
      });
  }
}

void ObstacleManager::KnockBack() {
  startRoutine(DOVibrate(2, 10));
  if (GameManager::Instance) GameManager::Instance->goBackLittel();
  if (auto* sound = getComponent<AudioSource>()) {
    sound->play();
    sound->pitch = kKnockPitch;  // set in the same frame as the play, so heard at half pitch
  }
}

void ObstacleManager::SetEnergyBar() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Any surplus is lost: 0.9 plus 0.25 stores 1, and 0.1 minus 0.25 stores 0.
  gm->energyvalue = std::clamp(gm->energyvalue + effectvalue, 0.f, 1.f);
  const float e = gm->energyvalue;
  // Both overlays take the new fill immediately, before FireEnergyGate flashes one of them, while
  // the bar glides to it.
  if (gm->EnergyFadeBlack) gm->EnergyFadeBlack->fillAmount = e;
  if (gm->EnergyFadeRed) gm->EnergyFadeRed->fillAmount = e;
  if (gm->EnergyBar) tweenFill(*gm->EnergyBar, e, kBarSeconds).setEase(Ease::Linear);
}

}  // namespace tr
