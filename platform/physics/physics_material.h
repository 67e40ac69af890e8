#pragma once
// Surface response shared by colliders. An asset: several colliders may point at one material,
// and a change to its fields takes effect from the next physics step. Two touching colliders
// combine their values by averaging; a collider without a material uses the defaults below.

#include "platform/core/object.h"

namespace tr {

class PhysicsMaterial final : public Object {
 public:
  float bounciness = 0;          // 0 (no bounce) .. 1 (fully elastic)
  float dynamicFriction = 0.6f;  // friction while sliding, usually 0 .. 1
  float staticFriction = 0.6f;   // friction while at rest on the surface, usually 0 .. 1
};

}  // namespace tr
