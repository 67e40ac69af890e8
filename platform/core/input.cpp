/*
 * Collects what a back-end reports between frames and turns it into state that stays fixed for a
 * whole frame. Each event method tells the listener first, then changes only raw or pending
 * fields. beginFrame copies those into the fields the queries read and clears the pending ones, so
 * an edge or a motion shows for one frame, while raw held state carries over. Axis overrides stand
 * apart from this: they take effect at once and last until cleared.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tr {

namespace {
// Indexed by the Key value, so the order must follow the enum. The assertion below checks only the
// count; two swapped names would still compile.
constexpr std::string_view kKeyNames[] = {"None",        "Escape",
                                          "Space",       "Enter",
                                          "Tab",         "Backspace",
                                          "Up",          "Down",
                                          "Left",        "Right",
                                          "A",           "B",
                                          "C",           "D",
                                          "E",           "F",
                                          "G",           "H",
                                          "I",           "J",
                                          "K",           "L",
                                          "M",           "N",
                                          "O",           "P",
                                          "Q",           "R",
                                          "S",           "T",
                                          "U",           "V",
                                          "W",           "X",
                                          "Y",           "Z",
                                          "0",           "1",
                                          "2",           "3",
                                          "4",           "5",
                                          "6",           "7",
                                          "8",           "9",
                                          "F1",          "F2",
                                          "F3",          "F4",
                                          "F5",          "F6",
                                          "F7",          "F8",
                                          "F9",          "F10",
                                          "F11",         "F12",
                                          "LeftShift",   "RightShift",
                                          "LeftControl", "RightControl",
                                          "LeftAlt",     "RightAlt",
                                          "Home",        "End",
                                          "PageUp",      "PageDown"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "a name for every key");
}  // namespace

Key keyFromName(std::string_view name) {
  // Starts at 1 because "None" gives Key::None through the fallback anyway. The match is exact, so
  // "left" is not "Left".
  for (size_t i = 1; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return Key::None;
}

std::string_view keyName(Key key) {
  const auto i = static_cast<size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

std::string_view Input::axisName(uint8_t axis) {
  // Must keep the order of AxisId: apply() turns an index into a name here, and axisId() turns it
  // back into the index.
  static constexpr std::string_view kNames[] = {"Horizontal", "Vertical", "Jump",
                                                "Mouse X",    "Mouse Y",  "Mouse ScrollWheel"};
  static_assert(std::size(kNames) == kAxisNames && kAxisNames == kAxisCount);
  return axis < kAxisNames ? kNames[axis] : std::string_view();
}

// Goes through the same public methods as a live back-end, so a listener that is set hears
// replayed events too. An AxisOverride with an index past the last gets an empty name, which
// setAxisOverride ignores.
void Input::apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::PointerPress: pointerPressed(e.position); break;
    case K::PointerMove: pointerMoved(e.position); break;
    case K::PointerRelease: pointerReleased(e.position); break;
    case K::KeyPress: keyPressed(e.key); break;
    case K::KeyRelease: keyReleased(e.key); break;
    case K::MouseMove: mouseMoved(e.position); break;
    case K::Scroll: scrolled(e.value); break;
    case K::Back: backRequested(); break;
    case K::AxisOverride: setAxisOverride(axisName(e.axis), e.value); break;
    case K::AxisClear: clearAxisOverrides(); break;
  }
}

void Input::backRequested() {
  pendingBack_ = true;
  tell(InputEvent::Kind::Back);
}

void Input::pointerPressed(vec2 p) {
  tell(InputEvent::Kind::PointerPress, p);
  // Kept apart from rawPointerDown_, which a release before the next frame would already have set
  // back to false.
  pendingPress_ = true;
  rawPointerDown_ = true;
  rawPointerPos_ = p;
}

void Input::pointerMoved(vec2 p) {
  tell(InputEvent::Kind::PointerMove, p);
  rawPointerPos_ = p;
}

void Input::pointerReleased(vec2 p) {
  tell(InputEvent::Kind::PointerRelease, p);
  pendingRelease_ = true;
  rawPointerDown_ = false;
  rawPointerPos_ = p;
}

void Input::keyPressed(Key k) {
  // Key::Count is the size of the bitsets, and their operator[] does no range check. The listener
  // isn't told of such a key either.
  if (k >= Key::Count) return;
  tell(InputEvent::Kind::KeyPress, vec2(0), 0, k);
  // Only a change from up to down makes an edge, so a repeated press of a held key reaches the
  // listener but gives no second keyDown.
  if (!rawHeld_[index(k)]) pendingDown_[index(k)] = true;
  rawHeld_[index(k)] = true;
}

void Input::keyReleased(Key k) {
  if (k >= Key::Count) return;
  tell(InputEvent::Kind::KeyRelease, vec2(0), 0, k);
  if (rawHeld_[index(k)]) pendingUp_[index(k)] = true;
  rawHeld_[index(k)] = false;
}

void Input::mouseMoved(vec2 d) {
  tell(InputEvent::Kind::MouseMove, d);
  pendingMouseDelta_ += d;
}

void Input::scrolled(float steps) {
  tell(InputEvent::Kind::Scroll, vec2(0), steps);
  pendingScroll_ += steps;
}

int Input::axisId(std::string_view n) {
  if (n == "Horizontal") return kHorizontal;
  if (n == "Vertical") return kVertical;
  if (n == "Jump") return kJump;
  if (n == "Mouse X") return kMouseX;
  if (n == "Mouse Y") return kMouseY;
  if (n == "Mouse ScrollWheel") return kScroll;
  return -1;
}

void Input::setAxisOverride(std::string_view axis, float value) {
  int id = axisId(axis);
  // Returning before tell() keeps unknown names out of a recording and ensures that the id cast to
  // uint8_t below isn't negative.
  if (id < 0) return;
  tell(InputEvent::Kind::AxisOverride, vec2(0), value, Key::None, static_cast<uint8_t>(id));
  overridden_[static_cast<size_t>(id)] = true;
  override_[static_cast<size_t>(id)] = value;
}

void Input::clearAxisOverrides() {
  tell(InputEvent::Kind::AxisClear);
  // The old values stay in override_, but axis() doesn't read them while the flag is off.
  overridden_.reset();
}

float Input::axis(std::string_view name) const {
  int id = axisId(name);
  if (id < 0) return 0;
  auto i = static_cast<size_t>(id);
  // beginFrame keeps updating axes_ under an override, so clearing it reveals the current value,
  // not the one from when it was set.
  return overridden_[i] ? override_[i] : axes_[i];
}

void Input::beginFrame(float dt) {
  // A press and release between two frames still shows as a down and an up.
  pointerDown_ = pendingPress_;
  pointerUp_ = pendingRelease_;
  // A press and release between two frames gives down, held and up together in one frame, and all
  // three false in the next.
  pointerHeld_ = rawPointerDown_ || pendingPress_;
  pointerPos_ = rawPointerPos_;
  pendingPress_ = pendingRelease_ = false;
  back_ = pendingBack_;
  // Each frame starts with the back action untaken; one that nobody takes is gone at the next
  // call.
  backTaken_ = false;
  pendingBack_ = false;

  down_ = pendingDown_;
  up_ = pendingUp_;
  // Must come before the axes below, which read held_. Adding pendingDown_ lets even a key tapped
  // between frames move its axis for one frame.
  held_ = rawHeld_ | pendingDown_;
  pendingDown_.reset();
  pendingUp_.reset();

  // Keyboard axes move towards their target at 3 units/s and snap to 0 on reversal, the usual
  // feel of a smoothed digital axis.
  auto digital = [&](Key neg1, Key neg2, Key pos1, Key pos2) {
    // Opposite keys cancel to 0, and two keys for the same direction count once.
    float v = 0;
    if (held_[index(pos1)] || held_[index(pos2)]) v += 1;
    if (held_[index(neg1)] || held_[index(neg2)]) v -= 1;
    return v;
  };
  auto smooth = [&](float& value, float target) {
    constexpr float kRate = 3;
    // With value 0.6, target -1 and dt 0.1, value drops to 0 and then steps to -0.3 in the same
    // call. With target 0 there is no snap: 0.6 eases to 0.3.
    if (target != 0 && value * target < 0) value = 0;
    float step = kRate * dt;
    // The min and max stop the step at the target, so a long frame can't overshoot it.
    if (value < target) value = std::min(target, value + step);
    else if (value > target) value = std::max(target, value - step);
  };
  smooth(axes_[kHorizontal], digital(Key::Left, Key::A, Key::Right, Key::D));
  smooth(axes_[kVertical], digital(Key::Down, Key::S, Key::Up, Key::W));
  axes_[kJump] = held_[index(Key::Space)] ? 1.f : 0.f;
  // Not scaled by dt, as the sum is already the whole distance moved since the last frame: 30
  // pixels read as 3.
  axes_[kMouseX] = pendingMouseDelta_.x * 0.1f;
  axes_[kMouseY] = pendingMouseDelta_.y * 0.1f;  // up is positive
  axes_[kScroll] = pendingScroll_ * 0.1f;
  pendingMouseDelta_ = vec2(0);
  pendingScroll_ = 0;
}

}  // namespace tr
