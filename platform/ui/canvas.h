#pragma once
// The root of a screen-space UI. Its children are laid out in reference pixels (1080 x 1920,
// portrait); each frame the canvas scales and centres itself on the screen so that world
// positions of UI elements are screen pixels. Drawn last, in hierarchy order (later on top).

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
};

}  // namespace tr
