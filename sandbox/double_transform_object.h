#pragma once
// Copies another object's pose each frame after all updates, shifted by an offset along this
// object's parent axes (not the followed object's), so the offset does not swing round with it.

#include "platform/core/component.h"

namespace tr {

class DoubleTransformObject final : public Behaviour<DoubleTransformObject> {
 public:
  Ref<Transform> originalObject;
  vec3 offset{0};  // in the parent's space (world space without a parent)

  void lateUpdate() override;
};

}  // namespace tr
