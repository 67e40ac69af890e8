#pragma once
// Marks the scene object whose audio source plays the background music; the loading screen, the
// first press and the payout fade its volume.

#include "platform/core/component.h"

namespace tr {

class AudioManager final : public Behaviour<AudioManager> {
 public:
  static inline Ref<AudioManager> Instance;

 private:
  [[maybe_unused]] bool IsCreated = false;  // kept from the scene's data; nothing reads it

 public:
  void awake() override;
};

}  // namespace tr
