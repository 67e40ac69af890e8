#pragma once
// The game camera keeps a fixed offset to the runner during the run and to the thrown copy after
// the release; the switch is immediate and the follow rigid (no smoothing).

#include "platform/core/component.h"

namespace tr {

class Transform;

class CameraFollowToObject final : public Behaviour<CameraFollowToObject> {
 public:
  static inline Ref<CameraFollowToObject> Instance;

  Ref<Transform> ThrowableObject;  // the thrown copy (set by the controller's level set-up)
  Ref<Transform> PlayerCharacter;  // followed during the run
  Ref<Transform> MainCamera;       // the node this component moves
  bool DoFollowPlayer = true;      // false from the release: follow ThrowableObject
  vec3 Distance_CarAndCamera{0};   // target minus camera, recorded before the first frame
  float FollowSpeed = 0;           // kept for the scene; the follow is rigid

  void awake() override;
  void start() override;
  void update() override;
};

}  // namespace tr
