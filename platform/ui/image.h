#pragma once
// A UI image: a sprite (texture) drawn in its UIRect with a tint, optionally filled part-way
// (horizontal, vertical or radial), drawn with its material's shader. Without an assigned
// material it uses the shared default UI material.

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace tr {

class Image final : public Behaviour<Image> {
 public:
  enum class Fill : uint8_t { None, Horizontal, Vertical, Radial360 };

  vec4 color{1, 1, 1, 1};
  Ref<Texture> sprite;     // empty: a plain rectangle of the tint colour
  Ref<Material> material;  // empty: the default UI material
  Fill fill = Fill::None;
  float fillAmount = 1;       // 0..1 of the fill shown (values above 1 show as full)
  int fillOrigin = 0;         // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top
  bool raycastTarget = true;  // takes pointer presses

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }
  // The assigned material, or the default UI material that every image without one shares.
  Material& materialForRendering() const;
};

}  // namespace tr
