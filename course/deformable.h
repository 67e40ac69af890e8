#pragma once
// Dents a mesh where something hits it hard enough: vertices near the contact move along the
// contact normal, most at the point and none `radius` away, and the mesh collider takes up the
// new shape. Dents accumulate on the object's own copy of the mesh; destruction undoes them.

#include <vector>

#include "platform/core/component.h"
#include "platform/geometry/mesh.h"
#include "platform/physics/collider.h"

namespace tr {

class Deformable final : public Behaviour<Deformable> {
 public:
  float minImpulse = 2;        // N·s; weaker hits leave the mesh alone
  float malleability = 0.05f;  // displacement per unit of impulse and of closeness
  float radius = 0;            // reach of a dent in mesh units; set to 0.2 at every contact
  Ref<Mesh> m;                 // the object's own mesh copy, taken before the first frame
  Ref<MeshCollider> mc;
  std::vector<vec3> verts;   // working copy during one deformation
  std::vector<vec3> iVerts;  // the vertices before any dent

  static constexpr float kContactRadius = 0.2f;

  void start() override;
  void onCollisionEnter(const Collision& collision) override;
  void onDestroy() override;
};

}  // namespace tr
