/*
 * Checks the rumble motor against SDL itself, first with no controller and then with a virtual one
 * whose rumble callback records the strengths it is sent.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/device/sdl/sdl_rumble_motor.h"

namespace tr::test {
namespace {

struct Rumble {
  Uint16 low, high;
};
std::vector<Rumble> rumbles;

int onRumble(void*, Uint16 low, Uint16 high) {
  rumbles.push_back({low, high});
  return 0;
}

TEST(SdlRumble, DrivesAConnectedControllerAndIsANoOpWithout) {
  // The test opens no window, and SDL by default drops joystick input without focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  {
    SdlRumbleMotor motor;
    EXPECT_FALSE(motor.hasController());
    motor.run(20);  // nothing to drive: no crash, nothing happens
    motor.stop();
  }

  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual pad";
  desc.Rumble = onRumble;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  {
    // Made after the pad is attached so that it finds it, and scoped so that it is gone before the
    // pad is detached and SDL quits.
    SdlRumbleMotor motor;
    ASSERT_TRUE(motor.hasController());
    motor.run(20);
    motor.stop();
    ASSERT_EQ(rumbles.size(), 2u);
    EXPECT_EQ(rumbles[0].low, 0xFFFF);
    EXPECT_EQ(rumbles[0].high, 0xFFFF);
    EXPECT_EQ(rumbles[1].low, 0);
  }
  SDL_JoystickDetachVirtual(index);
  SDL_Quit();
}

}  // namespace
}  // namespace tr::test
