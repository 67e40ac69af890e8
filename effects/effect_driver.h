#pragma once
// Screen-effect drivers feed tuning values into the material of the UI image on their own scene
// object, every frame, unchanged: the shader does all the work. A driver keeps neither the image
// nor its material: each write looks both up again, so a material swapped on the image gets the
// very next write, and a material shared by several images shows the last writer's values.

#include <limits>
#include <string_view>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace tr {

class Image;

// The values offered when a field is edited in scene data. Advice only: nothing clamps to it.
struct EditRange {
  float min = -std::numeric_limits<float>::infinity();
  float max = std::numeric_limits<float>::infinity();
  constexpr bool open() const {
    return min == -std::numeric_limits<float>::infinity() &&
           max == std::numeric_limits<float>::infinity();
  }
};
inline constexpr EditRange kOpenRange{};

// Shared behaviour of every driver; abstract (each concrete driver is a Behaviour over it).
class EffectDriver : public Component {
 public:
  // Drivers also run while a scene is edited, not only in play.
  static constexpr bool kRunsInEditMode = true;

 protected:
  // The image's tint alpha := alpha; red, green and blue stay. No image: nothing happens.
  void writeImageAlpha(float alpha) const;
  // Calls write(material) on the material the image reports now (its own, or the shared
  // default); no image: nothing happens.
  template <class F>
  void writeMaterial(F&& write) const {
    if (Material* m = currentMaterial()) write(*m);
  }
  void writeFloat(std::string_view property, float value) const {
    writeMaterial([&](Material& m) { m.setFloat(property, value); });
  }

 private:
  Material* currentMaterial() const;
};

}  // namespace tr
