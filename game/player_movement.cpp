/*
 * Turns pointer drags into sideways movement of the node, limited to clampvalue on either side.
 * The first touch also starts the run and lowers the music; later ones only set isTouch. update()
 * steers while that flag holds, unless isEnded or isIntrupted is set.
 */
#include "game/player_movement.h"

#include <algorithm>

#include "game/audio_manager.h"
#include "game/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_tweens.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"

namespace tr {

void PlayerMovement::awake() { Instance = this; }

void PlayerMovement::start() { Player = transform(); }

void PlayerMovement::OnTouchStart() {
  if (!isStarted) {
    isStarted = true;
    if (SwipeUI) SwipeUI->setActive(false);
    if (GameManager::Instance) GameManager::Instance->DoRun_TheCharacter();
    // The music steps back for the run.
    if (AudioManager::Instance)
      if (auto* music = AudioManager::Instance->getComponent<AudioSource>())
        tweenVolume(*music, 0.1f, 0.5f);
  }
  isTouch = true;
}

void PlayerMovement::OnTouchLeave() { isTouch = false; }

void PlayerMovement::EndMovement() {
  if (SwipeTouchpad) SwipeTouchpad->setActive(false);
  isEnded = true;
}

void PlayerMovement::update() {
  if (!isTouch || !isStarted || isEnded || isIntrupted) return;
  if (!Player) return;
  const Input& in = input();
  float dx = 0;
  vec3 pointer(in.pointerPosition(), 0);
  if (in.pointerDown()) {
    IsDragging = true;
    // Starting from the press point makes this frame's movement zero, not a jump from where the
    // last drag ended.
    _lastmouse = pointer;
  }
  if (in.pointerHeld()) {
    vec3 moved = pointer - _lastmouse;
    if (Camera* cam = engine().mainCamera()) {
      dx = cam->screenToViewportPoint(moved).x;
    } else {
      float width = engine().screenSize().x;
      dx = width > 0 ? moved.x / width : 0;
    }
  }
  if (in.pointerUp()) {
    IsDragging = false;
    dx = 0;
  }
  if (IsDragging) _lastmouse = pointer;

  vec3 p = Player->localPosition();
  float x = p.x;
  // With x 1, dx 0.05 and clampvalue 1.5, the target 2 is cut to 1.5; speed 10 over 0.02 s gives t
  // 0.2, so x becomes 1.1.
  float target = x + 20 * dx;
  if (target < -clampvalue) target = -clampvalue;
  else if (target > clampvalue) target = clampvalue;
  // The cap at 1 keeps a long frame from overshooting the target.
  float t = std::clamp(speed * time().deltaTime, 0.f, 1.f);
  Player->setLocalPosition(vec3(x + (target - x) * t, p.y, p.z));
}

}  // namespace tr
