#pragma once
// Vibration on desktop: the rumble of the first connected game controller, opened when a pulse
// needs it (so a controller plugged in later is found). With none connected it does nothing.
// Needs SDL's game controller subsystem initialised (SDL_INIT_GAMECONTROLLER).

#include "platform/device/vibration_device.h"

struct _SDL_GameController;

namespace tr {

class SdlRumbleMotor final : public VibrationMotor {
 public:
  SdlRumbleMotor() = default;
  ~SdlRumbleMotor() override;
  SdlRumbleMotor(const SdlRumbleMotor&) = delete;
  SdlRumbleMotor& operator=(const SdlRumbleMotor&) = delete;

  void run(int64_t ms) override;
  void stop() override;
  bool hasController();

 private:
  _SDL_GameController* controller_ = nullptr;
};

}  // namespace tr
