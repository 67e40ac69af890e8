// The run: its start on the first press, the forward step each frame with the energy panel
// pinned over the runner, the knock-back of the blocking gates and the end at the run-end gate.

#include <algorithm>

#include "game/game_manager.h"
#include "game/player_movement.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform_tweens.h"

namespace tr {

namespace {
constexpr int kKnockBackState = 0;
constexpr int kRunState = 1;
constexpr float kStepPerFrame = 0.5f;  // local units per frame at RunSpeed 1
constexpr float kKnockBackDistance = 6;
constexpr float kKnockBackSeconds = 1;
}  // namespace

void GameManager::playRunnerState(int which) {
  if (!TheBossPlayer || which < 0 || which >= static_cast<int>(AnimationType.size())) return;
  if (auto* animator = TheBossPlayer->getComponent<Animator>())
    animator->play(AnimationType[static_cast<size_t>(which)]);
}

void GameManager::DoRun_TheCharacter() {
  CanRun = true;
  if (EnergyPanel) EnergyPanel->setActive(true);
  playRunnerState(kRunState);
}

void GameManager::update() {
  if (RunEnd || !CanRun) return;
  if (TheBossPlayer) {
    // Per frame, not per second: the run's pace is tied to the frame rate by design.
    float r = std::clamp(RunSpeed, 0.f, 1.f);
    float z = TheBossPlayer->localPosition().z;
    TheBossPlayer->setLocalPosition(vec3(0, 0, z + kStepPerFrame * r));
  }
  if (EnergyPanel && EnergybarWorldObject)
    if (Camera* cam = engine().mainCamera()) {
      vec3 screen = cam->worldToScreenPoint(EnergybarWorldObject->position());
      EnergyPanel->transform().setPosition(vec3(screen.x, screen.y, 0));
    }
}

void GameManager::goBackLittel() {
  if (PlayerMovement::Instance) PlayerMovement::Instance->isIntrupted = true;
  CanRun = false;
  playRunnerState(kKnockBackState);
  if (!TheBossPlayer) return;
  Ref<GameManager> self(this);
  float z = TheBossPlayer->localPosition().z;
  tweenLocalAxis(*TheBossPlayer, Axis::Z, z - kKnockBackDistance, kKnockBackSeconds)
      .setEase(Ease::Linear)
      .onComplete([self] {
        if (!self) return;
        self->CanRun = true;
        if (PlayerMovement::Instance) PlayerMovement::Instance->isIntrupted = false;
        self->playRunnerState(kRunState);
      });
}

void GameManager::DoEndRun_TheCharacter() {
  RunEnd = true;
  CanRun = false;
  // The run step no longer pins the panel, so it slides to its parent's origin.
  if (EnergyPanel) tweenLocalPosition(EnergyPanel->transform(), vec3(0), 1).setEase(Ease::InBack);
  if (PlayerMovement::Instance) PlayerMovement::Instance->EndMovement();
  startRoutine(DoThrow_TheObject());
}

}  // namespace tr
