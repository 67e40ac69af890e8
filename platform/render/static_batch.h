#pragma once
// Meshes that never move, combined into few: the parts of one look become one mesh in world
// space. Untextured materials that differ only in "_Color" are one look (the colour moves into
// the vertices), and every part that casts a shadow is also in one mesh of positions alone for
// the shadow map. A renderer draws these in place of the parts, the same picture in fewer draws.

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/geometry/mesh.h"
#include "platform/render/material.h"

namespace tr {

struct StaticPart {
  ObjectId id;         // the renderer's: which part it is, from frame to frame
  uint64_t signature;  // of what it draws (mesh, material, pose): the same while it stays as it was
  Mesh* mesh;
  Material* material;
  mat4 model;
  bool castShadows;
  bool large;  // lit as a large mesh (a renderer's choice): kept apart from the others
};

struct StaticBatch {
  struct Draw {
    std::unique_ptr<Mesh> mesh;  // in world space
    Material* material;          // a part's, or one of `materials`
    bool large;
  };
  std::vector<Draw> draws;
  std::unique_ptr<Mesh> shadowCasters;  // null when no part casts one
  // Where each part's triangles are (in `parts` order), so a part that goes can be left out.
  struct Range {
    ObjectId id;
    uint64_t signature;
    uint32_t draw = 0, first = 0, count = 0;    // indices in draws[draw].mesh
    uint32_t shadowFirst = 0, shadowCount = 0;  // in shadowCasters
  };
  std::vector<Range> ranges;
  uint32_t largestRange = 0;                         // indices of the largest part
  std::vector<std::unique_ptr<Material>> materials;  // the looks of baked colours
};

// `parts` in the order they were found; draws follow the order of each look's first part.
StaticBatch combineStatic(const std::vector<StaticPart>& parts);

}  // namespace tr
