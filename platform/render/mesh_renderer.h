#pragma once
// A mesh filter names the mesh of its object; a mesh renderer draws it with a material.

#include "platform/core/component.h"
#include "platform/geometry/mesh.h"
#include "platform/render/material.h"

namespace tr {

class MeshFilter final : public Behaviour<MeshFilter> {
 public:
  Ref<Mesh> sharedMesh;
  // This object's own copy of its mesh, made on first use, so edits touch no other object.
  Mesh& ownMesh();

 private:
  NotCopied<bool> ownsCopy_;  // a copied object makes its own copy
};

class MeshRenderer final : public Behaviour<MeshRenderer> {
 public:
  Ref<Material> material;
  bool castShadows = true;
  // Never moves, nor changes its mesh: drawn combined with the scene's other static meshes
  // (combined again should it change after all).
  bool isStatic = false;
};

// A directional light with an ambient term; the first enabled one lights the scene.
class DirectionalLight final : public Behaviour<DirectionalLight> {
 public:
  vec3 color{1, 0.97f, 0.9f};
  float intensity = 1;
  vec3 ambient{0.35f, 0.38f, 0.45f};
};

}  // namespace tr
