/*
 * Groups the given parts by look and merges each group's triangles into one mesh, then makes a
 * second pass over the shadow casters for a single mesh of their own. Both passes share one append
 * routine, which moves geometry to world space and offsets its indices. The index buffer's length
 * before and after each append gives that part's range, stored at the part's own position in the
 * input. Draws without baked colours point at a part's material, which has to outlive the batch.
 */
#include "platform/render/static_batch.h"

#include <algorithm>

namespace tr {

namespace {

// A material whose look is its shader, floats and queue alone, with "_Color" its only colour.
bool plain(const Material& m) {
  // A baked group's material is rebuilt from shader, queue, floats and a white colour, so anything
  // else set here would be lost in the merge.
  if (!m.textures().empty() || !m.keywords().empty()) return false;
  for (const auto& [name, c] : m.colors())
    if (name != "_Color") return false;
  return true;
}

bool sameLook(const StaticPart& a, const StaticPart& b) {
  if (a.large != b.large) return false;
  // Parts sharing a material merge even when it is textured or has keywords, since nothing has to
  // be rebuilt.
  if (a.material == b.material) return true;
  const Material& ma = *a.material;
  const Material& mb = *b.material;
  return plain(ma) && plain(mb) && ma.shader == mb.shader && ma.renderQueue == mb.renderQueue &&
         ma.floats() == mb.floats();
}

// Appends `part` to the mesh data in world space; a baked colour tints its vertices.
void append(const StaticPart& part, bool bake, std::vector<vec3>& pos, std::vector<vec3>& nrm,
            std::vector<vec2>& uv, std::vector<vec4>& col, std::vector<uint32_t>& idx) {
  const Mesh& m = *part.mesh;
  const glm::mat3 m3(part.model);
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
  const glm::mat3 normal = glm::transpose(glm::inverse(m3));
  const vec4 tint = bake ? part.material->color() : vec4(1);
  const auto base = static_cast<uint32_t>(pos.size());
  const auto& v = m.vertices();
  for (size_t i = 0; i < v.size(); ++i) {
    pos.push_back(vec3(part.model * vec4(v[i], 1)));
    // Missing normals, UVs and colours get defaults, so every array stays as long as the
    // positions.
    nrm.push_back(normal * (i < m.normals().size() ? m.normals()[i] : kUp));
    uv.push_back(i < m.uvs().size() ? m.uvs()[i] : vec2(0));
    col.push_back((i < m.colors().size() ? m.colors()[i] : vec4(1)) * tint);
  }
  // A mirroring placement turns the winding over: turned back here, as the draw is not mirrored.
  const bool mirrored = glm::determinant(m3) < 0;
  const auto& src = m.indices();
  for (size_t t = 0; t + 2 < src.size(); t += 3) {
    // Dropped triangles make a part's range shorter than its mesh's index list, so callers measure
    // what was appended.
    if (src[t] >= v.size() || src[t + 1] >= v.size() || src[t + 2] >= v.size()) continue;
    idx.push_back(base + src[t]);
    idx.push_back(base + (mirrored ? src[t + 2] : src[t + 1]));
    idx.push_back(base + (mirrored ? src[t + 1] : src[t + 2]));
  }
}

std::unique_ptr<Mesh> makeMesh(const char* name, std::vector<vec3> pos, std::vector<vec3> nrm,
                               std::vector<vec2> uv, std::vector<vec4> col,
                               std::vector<uint32_t> idx) {
  auto mesh = std::make_unique<Mesh>();
  mesh->name = name;
  mesh->setVertices(std::move(pos));
  mesh->setNormals(std::move(nrm));
  mesh->setUVs(std::move(uv));
  mesh->setColors(std::move(col));
  mesh->setIndices(std::move(idx));
  mesh->recalculateBounds();
  return mesh;
}

}  // namespace

StaticBatch combineStatic(const std::vector<StaticPart>& parts) {
  StaticBatch out;
  out.ranges.resize(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    out.ranges[i].id = parts[i].id;
    out.ranges[i].signature = parts[i].signature;
  }
  std::vector<bool> taken(parts.size(), false);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (taken[i]) continue;
    std::vector<vec3> pos, nrm;
    std::vector<vec2> uv;
    std::vector<vec4> col;
    std::vector<uint32_t> idx;
    bool mixed = false;  // more than one material: the colours are baked
    // Settled before the first append, because part i's own vertices need the tint too once
    // another material joins.
    for (size_t j = i; j < parts.size(); ++j)
      if (!taken[j] && sameLook(parts[i], parts[j]) && parts[j].material != parts[i].material)
        mixed = true;
    for (size_t j = i; j < parts.size(); ++j) {
      if (taken[j] || !sameLook(parts[i], parts[j])) continue;
      taken[j] = true;
      StaticBatch::Range& r = out.ranges[j];
      r.draw = static_cast<uint32_t>(out.draws.size());
      // Two parts of 36 indices each get first 0, count 36 and first 36, count 36.
      r.first = static_cast<uint32_t>(idx.size());
      append(parts[j], mixed, pos, nrm, uv, col, idx);
      r.count = static_cast<uint32_t>(idx.size()) - r.first;
      out.largestRange = std::max(out.largestRange, r.count);
    }
    Material* material = parts[i].material;
    if (mixed) {
      auto look = std::make_unique<Material>(material->shader);
      look->name = "Static " + material->shader;
      look->renderQueue = material->renderQueue;
      for (const auto& [name, v] : material->floats()) look->setFloat(name, v);
      // White, as the vertices already carry each part's colour and would otherwise be tinted
      // twice.
      look->setColor(vec4(1));
      material = look.get();
      // Moving the pointer leaves the material where it is, so the address taken above stays valid
      // for the draw.
      out.materials.push_back(std::move(look));
    }
    out.draws.push_back({makeMesh("Static Batch", std::move(pos), std::move(nrm), std::move(uv),
                                  std::move(col), std::move(idx)),
                         material, parts[i].large});
  }
  std::vector<vec3> pos, nrm;
  std::vector<vec2> uv;
  std::vector<vec4> col;
  std::vector<uint32_t> idx;
  for (size_t j = 0; j < parts.size(); ++j) {
    // Skipped parts keep a shadowCount of 0.
    if (!parts[j].castShadows) continue;
    StaticBatch::Range& r = out.ranges[j];
    r.shadowFirst = static_cast<uint32_t>(idx.size());
    append(parts[j], false, pos, nrm, uv, col, idx);
    r.shadowCount = static_cast<uint32_t>(idx.size()) - r.shadowFirst;
    out.largestRange = std::max(out.largestRange, r.shadowCount);
  }
  if (!idx.empty())
    out.shadowCasters = makeMesh("Static Shadow Casters", std::move(pos), std::move(nrm),
                                 std::move(uv), std::move(col), std::move(idx));
  return out;
}

}  // namespace tr
