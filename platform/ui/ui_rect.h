#pragma once
// The extent of a UI element around its transform's position, in the canvas's reference pixels.
// A UI element is a scene object under a Canvas with a UIRect; its world position is in screen
// pixels with the origin at the bottom left.

#include "platform/core/component.h"

namespace tr {

class UIRect final : public Behaviour<UIRect> {
 public:
  vec2 size{100, 100};
  vec2 pivot{0.5f, 0.5f};  // 0,0 bottom left; 1,1 top right

  // The screen-pixel rectangle (min corner, max corner), after the canvas scale.
  void screenRect(vec2& min, vec2& max) const;
  bool contains(vec2 screenPoint) const;
};

}  // namespace tr
