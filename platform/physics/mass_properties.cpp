/*
 * Goes over the parts twice: first for the volume-weighted centre, then to add up each part's
 * inertia about the centre finally chosen.
 */
#include "platform/physics/mass_properties.h"

#include <algorithm>

#include "platform/physics/physics_bridge.h"

namespace tr {

MassProperties massProperties(std::span<const MassPart> parts, float mass,
                              std::optional<vec3> centerOfMass) {
  float total = 0;
  vec3 com(0);
  for (const MassPart& p : parts) {
    // The floor keeps the total above zero when parts have no volume; the mass shares below must
    // use the same floor to add up to the mass.
    const float v = std::max(p.volume, 1e-9f);
    com += v * (p.position + p.rotation * p.centroid);
    total += v;
  }
  if (total > 0) com /= total;
  if (centerOfMass) com = *centerOfMass;

  btVector3 inertia(0, 0, 0);
  if (parts.empty() || total <= 0) {
    inertia = btVector3(mass, mass, mass) / 6.f;  // a unit cube
  } else {
    for (const MassPart& p : parts) {
      const float mi = mass * std::max(p.volume, 1e-9f) / total;
      btVector3 local(0, 0, 0);
      p.shape->calculateLocalInertia(mi, local);
      const btMatrix3x3 r(toBt(p.rotation));
      const vec3 d = p.position + p.rotation * p.centroid - com;
      const float dd = glm::dot(d, d);
      for (int k = 0; k < 3; ++k) {
        btScalar ik = 0;
        for (int j = 0; j < 3; ++j) ik += r[k][j] * r[k][j] * local[j];
        // The rotated inertia's diagonal plus the parallel-axis term: mi = 2 at d = (3, 0, 0) adds
        // 0, 18, 18.
        inertia[k] += ik + mi * (dd - d[k] * d[k]);
      }
    }
  }
  // Bullet takes a zero moment as infinite inertia about that axis.
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-6f));
  return {com, inertia};
}

}  // namespace tr
