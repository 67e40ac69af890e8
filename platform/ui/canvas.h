#pragma once
// The root of a screen-space UI. Its children are laid out in reference pixels (1080 x 1920,
// portrait); each frame the canvas scales the reference area to fit the screen, centred, so
// that world positions of UI elements are screen pixels, and lays its children out for the
// screen's shape when that, their anchors or the hierarchy changed (UIRect). A screen of another shape shows more
// than the reference area across or up and down: the children's anchors place them in the
// whole of it (UIRect). Drawn last, in hierarchy order (later on top).

#include "platform/core/component.h"

namespace tr {

class Canvas final : public Behaviour<Canvas> {
 public:
  vec2 referenceResolution{1080, 1920};
  int sortOrder = 0;  // canvases with a higher order draw on top

  void onEnable() override;
  // Fits the canvas to the screen; the UI system calls it every frame.
  void fitToScreen(vec2 screenSize);
  float scaleFactor() const;
  // The whole screen in reference pixels: the reference area, grown to the screen's shape.
  vec2 area() const { return area_; }
  // How many times the canvas has laid its children out (a pass is skipped when nothing it
  // reads changed).
  uint64_t layoutPasses() const { return layoutPasses_; }

 private:
  vec2 area_{1080, 1920};
  // What the last layout pass was for: the extra area and the hierarchy and rect versions
  // summed (both only grow, so the sum changes when either does; 0: never laid out). A copy
  // lays its own children out.
  NotCopied<vec2> fittedExtra_;
  NotCopied<uint64_t> fittedVersion_;
  uint64_t layoutPasses_ = 0;
};

}  // namespace tr
