#pragma once
// Routes the primary pointer to the UI at the input stage of the frame, before any update, so a
// press on a touch pad is handled before the components read the pointer in the same frame.
// A press goes to the topmost raycast target under the pointer (later in hierarchy order is on
// top; higher canvas sortOrder first) and bubbles up to the nearest Button or TouchPad.

#include <vector>

#include "platform/core/scene_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace tr {

class Scene;
class GameObject;

class UIEventSystem final : public SceneSystem {
 public:
  explicit UIEventSystem(Scene& scene) : scene_(scene) { ordered_.reserve(16); }
  void add(Canvas& c);
  void afterInput() override;

  // Canvases in draw order (lowest sortOrder first), live ones only; valid until the next call.
  const std::vector<Canvas*>& canvases();
  // The topmost raycast target under a screen point, or null.
  GameObject* hit(vec2 screenPoint);

 private:
  Scene& scene_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> ordered_;  // what canvases() returns, kept for its capacity
  Ref<Button> pressedButton_;
  Ref<TouchPad> pressedPad_;
  Ref<GameObject> coveringTarget_;  // what the held press landed on, when neither of those
};

}  // namespace tr
