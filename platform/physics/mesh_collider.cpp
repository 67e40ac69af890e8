#include "platform/physics/collider.h"

#include <algorithm>

#include "platform/geometry/mesh.h"
#include "platform/physics/physics_bridge.h"

namespace tr {

void MeshCollider::setMesh(const Ref<Mesh>& mesh) {
  sharedMesh = mesh;
  shapeChanged();
}

namespace {

// A hull made from a recipe, in the very state a hull worked out afresh ends in: its cached box
// from all the mesh's points (with the default margin, as a fresh hull's is), then the hull's
// points, no margin, and the recipe's faces. Its points' storage is sized once.
class RecipeHull final : public btConvexHullShape {
 public:
  RecipeHull(const HullRecipe& recipe, const std::vector<vec3>& verts, vec3 scale) {
    m_unscaledPoints.reserve(int(std::max(verts.size(), recipe.points.size())));
    for (const vec3& v : verts) m_unscaledPoints.push_back(toBt(v * scale));
    recalcLocalAabb();
    m_unscaledPoints.resize(0);
    for (const btVector3& p : recipe.points) m_unscaledPoints.push_back(p);
    setMargin(0);
    if (recipe.faces) setPolyhedralFeatures(*recipe.faces);
  }
};

MeshShapeKey keyOf(const Mesh& mesh, vec3 scale) {
  return {(uint64_t(mesh.id().index) << 32) | mesh.id().generation, mesh.version(), scale.x,
          scale.y, scale.z};
}

}  // namespace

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
    // points, so it is zero and the hull rests on its true faces. Working the hull out is most
    // of a throw's cost, so it is done once per mesh and scale and copied from then on.
    std::unique_ptr<btConvexHullShape> hull;
    const HullKey key = keyOf(*mesh, scale);
    const HullRecipe* recipe = nullptr;
    if (out.hulls)
      if (auto it = out.hulls->find(key); it != out.hulls->end()) recipe = &it->second;
    if (recipe) {
      hull = std::make_unique<RecipeHull>(*recipe, verts, scale);
    } else {
      hull = std::make_unique<btConvexHullShape>();
      for (const vec3& v : verts) hull->addPoint(toBt(v * scale), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(0);
      if (hull->getNumPoints() >= 4) hull->initializePolyhedralFeatures();
      if (out.hulls) {
        HullRecipe made;
        made.points.assign(hull->getUnscaledPoints(),
                           hull->getUnscaledPoints() + hull->getNumPoints());
        if (const btConvexPolyhedron* faces = hull->getConvexPolyhedron())
          made.faces = std::make_unique<btConvexPolyhedron>(*faces);
        out.hulls->emplace(key, std::move(made));
      }
    }
    out.shape = std::move(hull);
    return;
  }

  // Static: the triangles themselves, copied, so the mesh may change under the collider until
  // it is rebuilt. Triangles naming vertices that do not exist are left out. The tree over them
  // is most of a level load's physics: colliders of the same mesh and scale share one.
  const MeshShapeKey key = keyOf(*mesh, scale);
  if (out.trees)
    if (auto it = out.trees->find(key); it != out.trees->end()) {
      out.tree = it->second;
      return;
    }
  const auto& idx = mesh->indices();
  auto made = std::make_shared<StaticTree>();
  made->key = key;
  made->triangles = std::make_unique<btTriangleMesh>();
  const size_t n = verts.size();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    if (idx[t] >= n || idx[t + 1] >= n || idx[t + 2] >= n) continue;
    made->triangles->addTriangle(toBt(verts[idx[t]] * scale), toBt(verts[idx[t + 1]] * scale),
                                 toBt(verts[idx[t + 2]] * scale));
  }
  if (made->triangles->getNumTriangles() == 0) return;
  made->tree = std::make_unique<btBvhTriangleMeshShape>(made->triangles.get(), true);
  made->treeMin = made->tree->getLocalAabbMin();
  made->treeMax = made->tree->getLocalAabbMax();
  // Triangle t of the copy holds points 3t, 3t + 1 and 3t + 2 (addTriangle appends them).
  made->sourceMesh = mesh->id();
  made->sourceIndicesVersion = mesh->indicesVersion();
  made->points.resize(n);
  for (size_t i = 0; i < n; ++i) made->points[i] = toBt(verts[i] * scale);
  std::vector<uint32_t>& cornerStart = made->cornerStart;
  cornerStart.assign(n + 1, 0);
  for (size_t t = 0; t + 2 < idx.size(); t += 3)
    if (idx[t] < n && idx[t + 1] < n && idx[t + 2] < n)
      for (size_t k = 0; k < 3; ++k) ++cornerStart[idx[t + k] + 1];
  for (size_t i = 0; i < n; ++i) cornerStart[i + 1] += cornerStart[i];
  made->corners.resize(cornerStart[n]);
  std::vector<uint32_t> fill(cornerStart.begin(), cornerStart.end() - 1);
  uint32_t corner = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3)
    if (idx[t] < n && idx[t + 1] < n && idx[t + 2] < n)
      for (size_t k = 0; k < 3; ++k) made->corners[fill[idx[t + k]]++] = corner++;
  if (out.trees) out.trees->emplace(key, made);
  out.tree = std::move(made);
}

// The moved points written over in the triangle copy the tree refers to, and the tree's boxes
// refit over the region the points left and reached. A dent costs that instead of a new tree.
bool MeshCollider::refitShape(ColliderShape& out, vec3 scale) const {
  const Mesh* mesh = sharedMesh.get();
  const StaticTree* built = out.tree.get();
  if (!mesh || !built || mesh->id() != built->sourceMesh ||
      mesh->indicesVersion() != built->sourceIndicesVersion ||
      mesh->vertices().size() != built->points.size())
    return false;
  const auto& verts = mesh->vertices();
  bool moved = false;
  for (size_t i = 0; i < verts.size() && !moved; ++i)
    moved = built->points[i] != toBt(verts[i] * scale);
  if (!moved) return true;
  // Other colliders of the mesh as it was keep their tree: this one builds its own.
  StaticTree* own = out.treeToChange();
  if (!own) return false;
  unsigned char* vertexBase = nullptr;
  unsigned char* indexBase = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  own->triangles->getLockedVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride,
                                           &indexBase, indexStride, numFaces, indexType, 0);
  if (vertexType != PHY_FLOAT || size_t(numVerts) != own->corners.size()) {
    own->triangles->unLockVertexBase(0);
    return false;
  }
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (size_t i = 0; i < verts.size(); ++i) {
    const btVector3 now = toBt(verts[i] * scale);
    btVector3& was = own->points[i];
    if (was == now) continue;
    lo.setMin(was);
    lo.setMin(now);
    hi.setMax(was);
    hi.setMax(now);
    was = now;
    for (uint32_t c = own->cornerStart[i]; c < own->cornerStart[i + 1]; ++c) {
      auto* p =
          reinterpret_cast<float*>(vertexBase + size_t(own->corners[c]) * size_t(vertexStride));
      p[0] = now.x();
      p[1] = now.y();
      p[2] = now.z();
    }
  }
  own->triangles->unLockVertexBase(0);
  // The tree's boxes are quantised over the box it was built in: a point moved out of it needs a
  // new tree.
  const btVector3& bmin = own->treeMin;
  const btVector3& bmax = own->treeMax;
  if (lo.x() < bmin.x() || lo.y() < bmin.y() || lo.z() < bmin.z() || hi.x() > bmax.x() ||
      hi.y() > bmax.y() || hi.z() > bmax.z())
    return false;
  own->tree->partialRefitTree(lo, hi);
  return true;
}

}  // namespace tr
