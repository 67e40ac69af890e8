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

// One event a back-end reported, as a replay keeps it. `position` is the pointer's (pixels) or
// the mouse's relative motion; `value` the wheel's steps or an axis override's value.
struct InputEvent {
  enum class Kind : uint8_t {
    PointerPress,
    PointerMove,
    PointerRelease,
    KeyPress,
    KeyRelease,
    MouseMove,
    Scroll,
    Back,
    AxisOverride,
    AxisClear,
  };
  Kind kind = Kind::PointerMove;
  vec2 position{0};
  float value = 0;
  Key key = Key::None;
  uint8_t axis = 0;  // an axis override's axis, as axisName() names it
};

// Sees every event a back-end reports, in order, as it is reported.
class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void inputEvent(const InputEvent& event) = 0;
};

class Input {
 public:
  // The named axes, by the index an InputEvent's `axis` holds; empty past the last.
  static std::string_view axisName(uint8_t axis);
  static constexpr uint8_t kAxisNames = 6;

  // A recorder of the events; nullptr for none. Not owned.
  void setListener(InputListener* listener) { listener_ = listener; }
  // Reports a recorded event again, as its back-end did.
  void apply(const InputEvent& event);

  // --- Back-end side: events since the previous frame. ---
  void pointerPressed(vec2 screenPos);
  void pointerMoved(vec2 screenPos);
  void pointerReleased(vec2 screenPos);
  void keyPressed(Key key);
  void keyReleased(Key key);
  void mouseMoved(vec2 deltaPixels);  // relative motion, for "Mouse X" and "Mouse Y"
  void scrolled(float wheelSteps);
  // The platform's back action: Escape on the desktop, a phone's or browser's back.
  void backRequested();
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
  InputListener* listener_ = nullptr;
  void tell(InputEvent::Kind kind, vec2 position = vec2(0), float value = 0, Key key = Key::None,
            uint8_t axis = 0) {
    if (listener_) listener_->inputEvent(InputEvent{kind, position, value, key, axis});
  }
};

}  // namespace tr
