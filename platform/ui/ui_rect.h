#pragma once
// The extent of a UI element around its transform's position, in the canvas's reference pixels.
// A UI element is a scene object under a Canvas with a UIRect; its world position is in screen
// pixels with the origin at the bottom left.
//
// Screens come in other shapes than the canvas's reference: the canvas then shows more than the
// reference area across or up and down (Canvas::area). An element keeps its distance to the
// point of its parent's area named by `anchor` (the top bar's items to the top edge, a panel to
// the middle), and a stretched one grows with that area, as its children's area does.
//
// The fit moves an element only by what its anchor's shift changed since the last fit: what it
// reads is the parent's extra area, the anchor and the stretch flags, and the hierarchy. So a
// canvas lays its children out again only when one of those may have changed (layoutVersion,
// Transform::hierarchyVersion, its own extra area); positions and sizes written meanwhile (an
// animation, a script) stay as written either way.

#include "platform/core/component.h"

namespace tr {

class UIRect final : public Behaviour<UIRect> {
 public:
  vec2 size{100, 100};
  vec2 pivot{0.5f, 0.5f};  // 0,0 bottom left; 1,1 top right

  // In the parent's area: 0,0 bottom left, 1,1 top right (0.5,0.5 at first).
  vec2 anchor() const { return anchor_; }
  void setAnchor(vec2 at);
  // Grows with the parent's area across and up and down (neither at first).
  bool stretchWidth() const { return stretchWidth_; }
  bool stretchHeight() const { return stretchHeight_; }
  void setStretch(bool width, bool height);

  // The screen-pixel rectangle (min corner, max corner), after the canvas scale.
  void screenRect(vec2& min, vec2& max) const;
  bool contains(vec2 screenPoint) const;

  // Grows whenever a rect is made, copied, reset from a copy or destroyed, or changes its
  // anchor or stretch: a canvas last fitted at the same value (and the same hierarchy and
  // screen) would find nothing to move.
  static uint64_t layoutVersion() { return layoutVersion_; }

 private:
  friend class Canvas;
  // Places the element for a parent area `extra` reference pixels larger than the reference
  // one (from the position and size it was given for the reference), then its children for
  // what it grew by. The canvas calls it for its children when it fits itself to the screen.
  void fitToParent(vec2 extra);

  // Counts every rect made, copied (a copy of a prefab) or reset from a copy (a kept copy
  // used again), and gone.
  struct Stamp {
    Stamp() { ++layoutVersion_; }
    Stamp(const Stamp&) { ++layoutVersion_; }
    Stamp& operator=(const Stamp&) {
      ++layoutVersion_;
      return *this;
    }
    ~Stamp() { ++layoutVersion_; }
  };

  vec2 anchor_{0.5f, 0.5f};
  bool stretchWidth_ = false, stretchHeight_ = false;
  vec2 shifted_{0};  // what fitToParent moved the element and grew it by, so far
  vec2 grown_{0};
  Stamp stamp_;
  static inline uint64_t layoutVersion_ = 1;
};

}  // namespace tr
