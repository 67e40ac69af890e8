#include "platform/physics/collider.h"
#include "platform/physics/physics_bridge.h"

namespace tr {

void BoxCollider::setCenter(vec3 c) {
  center = c;
  shapeChanged();
}

void BoxCollider::setSize(vec3 s) {
  size = s;
  shapeChanged();
}

void BoxCollider::buildShape(ColliderShape& out, vec3 scale, bool) const {
  // Bullet keeps the box's margin inside its extents, so a unit box rests exactly 0.5 up.
  const vec3 half = glm::max(glm::abs(size) * scale * 0.5f, vec3(1e-4f));
  out.shape = std::make_unique<btBoxShape>(toBt(half));
  out.offset = center * scale;
  out.centroid = out.offset;
  out.volume = 8 * half.x * half.y * half.z;
}

}  // namespace tr
