/*
 * Gives a mesh filter its own mesh: ownMesh copies the shared geometry into a new asset and
 * repoints sharedMesh at it, starting from an empty mesh when there is nothing to copy.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/scene.h"

namespace tr {

Mesh& MeshFilter::ownMesh() {
  if (!*ownsCopy_ || !sharedMesh) {
    Mesh& copy = scene().assets().create<Mesh>(gameObject().name + " (own mesh)");
    if (Mesh* src = sharedMesh.get()) {
      copy.setVertices(src->vertices());
      copy.setNormals(src->normals());
      copy.setUVs(src->uvs());
      copy.setColors(src->colors());
      copy.setIndices(src->indices());
      copy.recalculateBounds();
    }
    sharedMesh = Ref<Mesh>(copy);
    *ownsCopy_ = true;
  }
  return *sharedMesh;
}

}  // namespace tr
