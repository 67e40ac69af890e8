#pragma once
// A body's mass properties from its solid parts: the centre of mass (where it is set, else the
// volume-weighted centre of the parts) and the inertia about it in body axes, each part taking
// its share of the mass by volume. Bullet's own compound inertia would be the box of the whole
// compound's bounds. Pure: the same parts give the same bits.

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <optional>
#include <span>

#include "platform/core/math.h"

namespace tr {

struct MassPart {
  const btCollisionShape* shape = nullptr;  // gives the part's own inertia at its share of mass
  float volume = 0;                         // m³
  vec3 position{0};                         // the part's frame in the body's unscaled frame
  quat rotation{1, 0, 0, 0};
  vec3 centroid{0};  // centre of the part's volume, in the part's frame
};

struct MassProperties {
  vec3 centerOfMass{0};        // in the body's unscaled frame
  btVector3 inertia{1, 1, 1};  // principal moments about the centre of mass, body axes
};

// `mass` > 0. `centerOfMass`: set by the body's owner (already scaled), else computed. With no
// parts the inertia is that of a unit cube of the mass.
MassProperties massProperties(std::span<const MassPart> parts, float mass,
                              std::optional<vec3> centerOfMass);

}  // namespace tr
