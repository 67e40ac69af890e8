/*
 * Keeps at most one controller open and looks for it again at each pulse. run() goes through
 * hasController(), which drops an unplugged controller and opens the first one that will open;
 * stop() only uses the one already held.
 */
#include "platform/device/sdl/sdl_rumble_motor.h"

#include <SDL.h>

#include <algorithm>

namespace tr {

SdlRumbleMotor::~SdlRumbleMotor() {
  if (controller_) SDL_GameControllerClose(controller_);
}

bool SdlRumbleMotor::hasController() {
  if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }
  if (!controller_) {
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
      if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  }
  return controller_ != nullptr;
}

void SdlRumbleMotor::run(int64_t ms) {
  if (!hasController()) return;
  // A phone motor is one strength: both rumble motors at full.
  auto duration = static_cast<Uint32>(std::clamp<int64_t>(ms, 0, 60'000));
  SDL_GameControllerRumble(controller_, 0xFFFF, 0xFFFF, duration);  // unsupported: -1, ignored
}

// Zero strength on both motors ends a rumble in progress.
void SdlRumbleMotor::stop() {
  if (controller_) SDL_GameControllerRumble(controller_, 0, 0, 0);
}

}  // namespace tr
