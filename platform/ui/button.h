#pragma once
// A UI button: a click (press and release over it) calls its bindings while it is interactable.
// The back action clicks the frontmost back button.
// A touch pad calls its press and release bindings for any press that starts on it.

#include <functional>
#include <vector>

#include "platform/core/component.h"

namespace tr {

class Button final : public Behaviour<Button> {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> onClick;
  vec4 pressedTint{0.8f, 0.8f, 0.8f, 1};
  // Clicked by the back action (Escape, a phone's back) when it is the frontmost active,
  // interactable back button: a dialog's cancel, a menu's opener.
  bool back = false;

  void click();  // as a finger would; does nothing when not interactable
  bool pressed() const { return pressed_; }

 private:
  friend class UIEventSystem;
  bool pressed_ = false;
};

class TouchPad final : public Behaviour<TouchPad> {
 public:
  std::vector<std::function<void()>> onPress;
  std::vector<std::function<void()>> onRelease;
};

}  // namespace tr
