#pragma once
// Touch steering: the runner runs forward by itself (GameManager's run step); the player only
// drags it sideways. The steered node is this component's own transform; the press and release
// of the scene's touch pad call OnTouchStart and OnTouchLeave.

#include "platform/core/component.h"

namespace tr {

class GameObject;
class Transform;

class PlayerMovement final : public Behaviour<PlayerMovement> {
 public:
  static inline Ref<PlayerMovement> Instance;

 private:
  Ref<Transform> Player;  // the steered node: this component's transform

 public:
  float clampvalue = 0;  // half-width of the steering range, local units (e.g. 2.2)
  float speed = 0;       // steering gain in 1/s: fraction of the way to the target per second
  bool isStarted = false;
  bool isEnded = false;
  bool isTouch = false;
  bool isIntrupted = false;       // a knock-back is running: steering frozen
  Ref<GameObject> SwipeUI;        // drag hint, shown until the first press
  Ref<GameObject> SwipeTouchpad;  // the touch pad, hidden at the end of the run

 private:
  vec3 _lastmouse{0};  // pointer in screen pixels at the previous frame of a drag
  bool IsDragging = false;

 public:
  void awake() override;
  void start() override;
  void update() override;

  void OnTouchStart();
  void OnTouchLeave();
  void EndMovement();
};

}  // namespace tr
