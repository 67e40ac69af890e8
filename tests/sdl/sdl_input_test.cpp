/*
 * Feeds hand-built SDL events to translateEvent and windowCommandFor, with no window opened. The
 * input tests translate an event into an Input, call beginFrame, and only then read the pointer,
 * keys or axes. The window tests need no such state: windowCommandFor answers from the event and
 * one flag alone. The small builders at the top of each part fill in just the event fields that
 * the tests rely on.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_events.h"

namespace tr::test {
namespace {

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  return e;
}

TEST(SdlInput, PointerIsInDrawablePixelsFromTheBottomLeft) {
  Input in;
  // Window size in points, then drawable size in pixels. SDL counts y from the top, so the press
  // at (100, 60) doubles to (200, 120) and then flips to y = 1920 - 120 = 1800.
  PointerSpace space{{540, 960}, {1080, 1920}};  // a screen of two pixels a point
  translateEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 60), space, in);
  in.beginFrame(1 / 60.f);
  EXPECT_TRUE(in.pointerDown());
  EXPECT_EQ(in.pointerPosition(), vec2(200, 1920 - 120));

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 110;
  move.motion.y = 50;
  move.motion.xrel = 10;
  move.motion.yrel = -10;  // up the screen
  translateEvent(move, space, in);
  translateEvent(mouseButton(SDL_MOUSEBUTTONUP, 110, 50, SDL_BUTTON_RIGHT), space,
                 in);  // not the pointer
  in.beginFrame(1 / 60.f);
  // Still held, because the release just sent was the right button's; only the left one moves the
  // pointer's state.
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), vec2(220, 1820));
  // SDL's yrel is negative for a move up, while the axis is positive, so the sign has to be turned
  // as well as the position.
  EXPECT_GT(in.axis("Mouse Y"), 0);
  EXPECT_GT(in.axis("Mouse X"), 0);

  translateEvent(mouseButton(SDL_MOUSEBUTTONUP, 110, 50), space, in);
  in.beginFrame(1 / 60.f);
  EXPECT_TRUE(in.pointerUp());
}

TEST(SdlInput, KeysMapByPositionAndRepeatsAreNotNewPresses) {
  // SDL orders its digit scancodes 1 to 9 and then 0, so 0 cannot be found by counting up from 1;
  // hence 0, 1 and 9 are all tried. The keypad's Enter shares a Key with the main one, and a key
  // with no counterpart gives None.
  struct Case {
    SDL_Scancode code;
    Key key;
  } cases[] = {{SDL_SCANCODE_A, Key::A},
               {SDL_SCANCODE_Z, Key::Z},
               {SDL_SCANCODE_0, Key::Num0},
               {SDL_SCANCODE_1, Key::Num1},
               {SDL_SCANCODE_9, Key::Num9},
               {SDL_SCANCODE_F12, Key::F12},
               {SDL_SCANCODE_SPACE, Key::Space},
               {SDL_SCANCODE_LEFT, Key::Left},
               {SDL_SCANCODE_RALT, Key::RightAlt},
               {SDL_SCANCODE_KP_ENTER, Key::Enter},
               {SDL_SCANCODE_PRINTSCREEN, Key::None}};
  for (const Case& c : cases)
    EXPECT_EQ(keyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);

  Input in;
  PointerSpace space;
  translateEvent(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), space, in);
  in.beginFrame(1 / 60.f);
  EXPECT_TRUE(in.keyDown(Key::Space));
  // A repeat while the key is down leaves key() true but must not raise keyDown() again, or
  // holding Space would count as many presses.
  translateEvent(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true), space, in);
  in.beginFrame(1 / 60.f);
  EXPECT_FALSE(in.keyDown(Key::Space));
  EXPECT_TRUE(in.key(Key::Space));
  EXPECT_EQ(in.axis("Jump"), 1);
  translateEvent(key(SDL_KEYUP, SDL_SCANCODE_SPACE), space, in);
  in.beginFrame(1 / 60.f);
  EXPECT_TRUE(in.keyUp(Key::Space));
}

TEST(SdlInput, WheelStepsFollowTheFlippedFlag) {
  Input in;
  PointerSpace space;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only preciseY is filled in, not the whole-step y, so the step has to come from it. The flipped
  // direction negates it: 1 becomes a negative axis value.
  wheel.wheel.preciseY = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  translateEvent(wheel, space, in);
  in.beginFrame(1 / 60.f);
  EXPECT_LT(in.axis("Mouse ScrollWheel"), 0);
}

}  // namespace
}  // namespace tr::test

namespace tr::test {
namespace {

SDL_Event windowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

// The flag passed beside the event tells whether the window is still minimised. Being restored
// resumes even with it set, whereas gaining focus resumes only without it.
TEST(WindowEvents, PauseResumeQuitAndFullscreen) {
  using C = WindowCommand;
  EXPECT_EQ(windowCommandFor(windowEvent(SDL_WINDOWEVENT_MINIMIZED), false), C::Pause);
  EXPECT_EQ(windowCommandFor(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false), C::Pause);
  EXPECT_EQ(windowCommandFor(windowEvent(SDL_WINDOWEVENT_RESTORED), true), C::Resume);
  EXPECT_EQ(windowCommandFor(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false), C::Resume);
  // Focus while still minimised (some window managers send it) does not resume.
  EXPECT_EQ(windowCommandFor(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true), C::None);
  EXPECT_EQ(windowCommandFor(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), false), C::Resized);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(windowCommandFor(quit, false), C::Quit);
  // Escape is the back action (the game's menu), not a quit.
  EXPECT_EQ(windowCommandFor(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), false), C::Back);
  // A held key sends repeats; acting on them would trigger the back action, or flip fullscreen,
  // over and over.
  EXPECT_EQ(windowCommandFor(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true), false), C::None);
  EXPECT_EQ(windowCommandFor(key(SDL_KEYDOWN, SDL_SCANCODE_F11), false), C::ToggleFullscreen);
  EXPECT_EQ(windowCommandFor(key(SDL_KEYDOWN, SDL_SCANCODE_F11, true), false), C::None);
  // Game keys go on to the input.
  EXPECT_EQ(windowCommandFor(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), false), C::None);
}

}  // namespace
}  // namespace tr::test
