#include "platform/physics/collider.h"
#include "platform/geometry/mesh.h"
#include "platform/physics/physics_bridge.h"

namespace tr {

void MeshCollider::setMesh(const Ref<Mesh>& mesh) {
  sharedMesh = mesh;
  shapeChanged();
}

void MeshCollider::buildShape(ColliderShape& out, vec3 scale, bool moving) const {
  const Mesh* mesh = sharedMesh.get();
  if (!mesh || mesh->vertices().empty()) return;
  const auto& verts = mesh->vertices();
  vec3 lo(verts[0] * scale), hi = lo;
  for (const vec3& v : verts) {
    lo = glm::min(lo, v * scale);
    hi = glm::max(hi, v * scale);
  }
  out.centroid = 0.5f * (lo + hi);
  const vec3 extent = glm::max(hi - lo, vec3(1e-3f));
  out.volume = extent.x * extent.y * extent.z;

  if (moving) {
    // A body's part must be convex: the hull of the vertices. Its margin would sit outside the
    // points, so it is zero and the hull rests on its true faces.
    auto hull = std::make_unique<btConvexHullShape>();
    for (const vec3& v : verts) hull->addPoint(toBt(v * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(0);
    if (hull->getNumPoints() >= 4) hull->initializePolyhedralFeatures();
    out.shape = std::move(hull);
    return;
  }

  // Static: the triangles themselves, copied, so the mesh may change under the collider until
  // it is rebuilt. Triangles naming vertices that do not exist are left out.
  const auto& idx = mesh->indices();
  auto triangles = std::make_unique<btTriangleMesh>();
  const size_t n = verts.size();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    if (idx[t] >= n || idx[t + 1] >= n || idx[t + 2] >= n) continue;
    triangles->addTriangle(toBt(verts[idx[t]] * scale), toBt(verts[idx[t + 1]] * scale),
                           toBt(verts[idx[t + 2]] * scale));
  }
  if (triangles->getNumTriangles() == 0) return;
  out.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
  out.triangles = std::move(triangles);
}

}  // namespace tr
