#pragma once
// The pattern of the 26 drivers that write float properties only: each class names its fields
// (with their defaults) and lists them in kProperties, in declaration order, with the material
// property each feeds and its editing range. The per-frame update sets the image's opacity, then
// writes every listed field in list order, every frame, with no change detection.

#include <span>
#include <string_view>

#include "effects/effect_driver.h"

namespace tr {

template <class Driver>
struct FloatProperty {
  float Driver::*field;
  std::string_view name;      // the field's name, as scene data and the effects tools say it
  std::string_view property;  // material property written
  EditRange range;
};

template <class Derived>
class FloatEffectDriver : public Behaviour<Derived, EffectDriver> {
 public:
  static constexpr EditRange kImageOpacityRange{0, 1};

  // Alpha of the image's tint := ImageOpacity.
  void SetOpacity() { this->writeImageAlpha(self().ImageOpacity); }

  void update() override {
    SetOpacity();
    for (const FloatProperty<Derived>& p : Derived::kProperties)
      this->writeFloat(p.property, self().*p.field);
  }

  static constexpr std::span<const FloatProperty<Derived>> properties() {
    return Derived::kProperties;
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace tr
