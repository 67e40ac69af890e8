/*
 * Every hit reshapes the mesh as the previous hit left it, while the vertices saved at start serve
 * only for the restore on destruction. Without a mesh, neither step touches any vertices.
 */
#include "course/deformable.h"

#include <algorithm>

#include "platform/core/collision.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

namespace tr {

void Deformable::start() {
  if (auto* filter = getComponent<MeshFilter>(); filter && filter->sharedMesh)
    m = filter->ownMesh();
  mc = getComponent<MeshCollider>();
  if (m) iVerts = m->vertices();
}

void Deformable::onCollisionEnter(const Collision& collision) {
  radius = kContactRadius;
  if (collision.contacts.empty() || !m) return;
  const ContactPoint& contact = collision.contacts.front();
  const vec3 p = transform().inverseTransformPoint(contact.point);
  const vec3 n = transform().inverseTransformDirection(contact.normal);
  const float impulse = glm::length(collision.impulse);
  if (impulse < minImpulse) return;

  verts = m->vertices();
  for (vec3& v : verts) {
    // With radius 0.2, a vertex 0.05 away weighs 0.15, so impulse 4 at malleability 0.05 moves it
    // 0.03. Clamping stops farther vertices moving backwards.
    const float w = std::clamp(radius - glm::distance(p, v), 0.f, radius);
    v += n * impulse * w * malleability;
  }
  m->setVertices(verts);
  if (mc) mc->setMesh(m);
  m->recalculateNormals();
  m->recalculateBounds();
}

void Deformable::onDestroy() {
  if (m && !iVerts.empty()) m->setVertices(iVerts);
}

}  // namespace tr
