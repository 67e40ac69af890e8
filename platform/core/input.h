#pragma once
// Input state for one frame, fed by a back-end (the SDL window, a test, the autoplayer) and read
// by components. A back-end reports events between frames; Engine::runFrame turns them into this
// frame's state, so "went down" is the edge between the previous frame and this one.
// Pointer positions are in screen pixels with the origin at the bottom left.

#include <array>
#include <bitset>
#include <string_view>

#include "platform/core/math.h"

namespace tr {

enum class Key : uint8_t {
  None,
  Escape,
  Space,
  Enter,
  Tab,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Home,
  End,
  PageUp,
  PageDown,
  Count
};

// The keys' names as scripts and help texts write them: "Left", "Space", "A", "0", "F1",
// "LeftShift", "End". None for a name that is no key.
Key keyFromName(std::string_view name);
std::string_view keyName(Key key);

class Input {
 public:
  // --- Back-end side: events since the previous frame. ---
  void pointerPressed(vec2 screenPos);
  void pointerMoved(vec2 screenPos);
  void pointerReleased(vec2 screenPos);
  void keyPressed(Key key);
  void keyReleased(Key key);
  void mouseMoved(vec2 deltaPixels);  // relative motion, for "Mouse X" and "Mouse Y"
  void scrolled(float wheelSteps);
  // The platform's back action: Escape on the desktop, a phone's or browser's back.
  void backRequested() { pendingBack_ = true; }
  // Overrides a named axis with a fixed value until cleared (tests, the autoplayer).
  void setAxisOverride(std::string_view axis, float value);
  void clearAxisOverrides();

  // Called by the engine at the input stage of each frame.
  void beginFrame(float unscaledDeltaTime);

  // --- Component side: this frame's state. ---
  bool pointerDown() const { return pointerDown_; }  // went down this frame
  bool pointerHeld() const { return pointerHeld_; }  // is down this frame
  bool pointerUp() const { return pointerUp_; }      // went up this frame
  vec2 pointerPosition() const { return pointerPos_; }

  // The back action came this frame. The UI hands it to the frontmost back button (see
  // Button::back) and marks it taken; a runner may act on one nobody took (leave a scene).
  bool back() const { return back_; }
  bool backTaken() const { return backTaken_; }
  void takeBack() { backTaken_ = true; }

  bool key(Key k) const { return held_[index(k)]; }
  bool keyDown(Key k) const { return down_[index(k)]; }
  bool keyUp(Key k) const { return up_[index(k)]; }

  // "Horizontal", "Vertical" (arrows and WASD, smoothed), "Jump" (space), "Mouse X", "Mouse Y",
  // "Mouse ScrollWheel". Unknown names read 0.
  float axis(std::string_view name) const;

  bool cursorLocked() const { return cursorLocked_; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorLocked(bool locked) { cursorLocked_ = locked; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

 private:
  static size_t index(Key k) { return static_cast<size_t>(k); }
  enum AxisId { kHorizontal, kVertical, kJump, kMouseX, kMouseY, kScroll, kAxisCount };
  static int axisId(std::string_view name);

  // pending, from the back-end
  bool pendingPress_ = false, pendingRelease_ = false, rawPointerDown_ = false;
  vec2 rawPointerPos_{0};
  std::bitset<static_cast<size_t>(Key::Count)> rawHeld_, pendingDown_, pendingUp_;
  vec2 pendingMouseDelta_{0};
  float pendingScroll_ = 0;
  bool pendingBack_ = false;

  // this frame
  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
  bool back_ = false, backTaken_ = false;
  vec2 pointerPos_{0};
  std::bitset<static_cast<size_t>(Key::Count)> held_, down_, up_;
  std::array<float, kAxisCount> axes_{};
  std::array<float, kAxisCount> override_{};
  std::bitset<kAxisCount> overridden_;

  bool cursorLocked_ = false, cursorVisible_ = true;
};

}  // namespace tr
