#pragma once
// The extent of a UI element around its transform's position, in the canvas's reference pixels.
// A UI element is a scene object under a Canvas with a UIRect; its world position is in screen
// pixels with the origin at the bottom left.
//
// Screens come in other shapes than the canvas's reference: the canvas then shows more than the
// reference area across or up and down (Canvas::area). An element keeps its distance to the
// point of its parent's area named by `anchor` (the top bar's items to the top edge, a panel to
// the middle), and a stretched one grows with that area, as its children's area does.

#include "platform/core/component.h"

namespace tr {

class UIRect final : public Behaviour<UIRect> {
 public:
  vec2 size{100, 100};
  vec2 pivot{0.5f, 0.5f};   // 0,0 bottom left; 1,1 top right
  vec2 anchor{0.5f, 0.5f};  // in the parent's area: 0,0 bottom left, 1,1 top right
  bool stretchWidth = false, stretchHeight = false;

  // The screen-pixel rectangle (min corner, max corner), after the canvas scale.
  void screenRect(vec2& min, vec2& max) const;
  bool contains(vec2 screenPoint) const;

  // Places the element for a parent area `extra` reference pixels larger than the reference
  // one (from the position and size it was given for the reference), then its children for
  // what it grew by. The canvas calls it for its children when it fits itself to the screen.
  void fitToParent(vec2 extra);

 private:
  vec2 shifted_{0};  // what fitToParent moved the element and grew it by, so far
  vec2 grown_{0};
};

}  // namespace tr
