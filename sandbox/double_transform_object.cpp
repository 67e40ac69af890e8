/*
 * Sets the world position first and then adds the offset in local coordinates; without an original
 * the pose stays.
 */
#include "sandbox/double_transform_object.h"

#include "platform/core/transform.h"

namespace tr {

void DoubleTransformObject::lateUpdate() {
  Transform* original = originalObject.get();
  if (!original) return;
  Transform& t = transform();
  t.setPosition(original->position());
  t.setLocalPosition(t.localPosition() + offset);
  t.setRotation(original->rotation());
}

}  // namespace tr
