/*
 * Generates triangle geometry for basic shapes and gathers it in the builder's arrays. A shape
 * computes local points, normals and UVs, vertex() moves them by the placement matrix, and
 * triangles then refer to them by index, with grid() laying out curved and flat surfaces alike.
 * Calls chain and accumulate, so one builder can join several shapes before writeTo() or build()
 * hands the arrays to a Mesh. The four vertex arrays must keep equal lengths, since one index
 * addresses them all.
 */
#include "platform/render/mesh_builders.h"

#include <algorithm>
#include <cmath>

namespace tr {

namespace {
constexpr float kTau = 6.28318530718f;

// The inverse transpose keeps normals perpendicular to a surface under uneven scale: scaling x by
// 2 scales a normal's x by 0.5. The 3x3 part of the matrix must be invertible.
glm::mat3 normalMatrixOf(const mat4& at) { return glm::transpose(glm::inverse(glm::mat3(at))); }
}  // namespace

// The product applies right to left: scale in local axes, then rotate, then move, so the position
// is not scaled or turned.
mat4 place(vec3 position, quat rotation, vec3 scale) {
  return glm::translate(mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(mat4(1), scale);
}

// Appends one entry to each of the four vertex arrays and returns its index. The point gets w = 1
// so that translation applies, while the normal goes through nm and is brought back to unit
// length.
uint32_t MeshBuilder::vertex(const mat4& at, const glm::mat3& nm, vec3 p, vec3 n, vec2 uv,
                             vec4 color) {
  vertices.push_back(vec3(at * vec4(p, 1)));
  vec3 tn = nm * n;
  float len = glm::length(tn);
  // A normal too short to divide by becomes straight up instead of producing NaN.
  normals.push_back(len > 1e-12f ? tn / len : vec3(0, 1, 0));
  uvs.push_back(uv);
  colors.push_back(color);
  return static_cast<uint32_t>(vertices.size() - 1);
}

// Triangles keep the outward winding whatever the orientation of a shape's parameters, and stay
// right under mirroring placements: each one is checked against its vertices' normals.
namespace {
// The three vertices must already be stored, as their placed positions and normals decide the
// order. On a plane the first grid triangle has edges along +x and +z, whose cross product points
// down against an upward normal, so b and c swap. A zero-area triangle gives 0 and keeps its
// order.
void pushTriangle(std::vector<uint32_t>& idx, const std::vector<vec3>& v,
                  const std::vector<vec3>& n, uint32_t a, uint32_t b, uint32_t c) {
  vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
  if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
  idx.insert(idx.end(), {a, b, c});
}
}  // namespace

// A (columns + 1) x (rows + 1) lattice of vertices from gen(i, j, p, n, uv), joined in quads.
template <class Gen>
void MeshBuilder::grid(int columns, int rows, const mat4& at, vec4 color, Gen&& gen) {
  const glm::mat3 nm = normalMatrixOf(at);
  // Taken before any vertex is added, so the ids below skip the geometry already in the builder.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      vec3 p, n;
      vec2 uv;
      gen(i, j, p, n, uv);
      vertex(at, nm, p, n, uv, color);
    }
  // Vertices were stored row by row: with one column, id(0, 1) is base + 2.
  auto id = [&](int i, int j) { return base + static_cast<uint32_t>(j * (columns + 1) + i); };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // Both triangles share the diagonal from (i + 1, j) to (i, j + 1), so together they cover
      // the cell without overlap.
      pushTriangle(indices, vertices, normals, id(i, j), id(i + 1, j), id(i, j + 1));
      pushTriangle(indices, vertices, normals, id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
    }
}

MeshBuilder& MeshBuilder::addQuad(vec3 bl, vec3 tl, vec3 tr, vec3 br, vec4 color) {
  // For bl at the origin, tl at +y and br at +x this gives (0, 0, -1), the same facing as quad().
  vec3 n = glm::cross(tl - bl, br - bl);
  float len = glm::length(n);
  n = len > 1e-12f ? n / len : vec3(0, 1, 0);
  const glm::mat3 id(1);
  uint32_t a = vertex(mat4(1), id, bl, n, {0, 0}, color);
  uint32_t b = vertex(mat4(1), id, tl, n, {0, 1}, color);
  uint32_t c = vertex(mat4(1), id, tr, n, {1, 1}, color);
  uint32_t d = vertex(mat4(1), id, br, n, {1, 0}, color);
  // This order already winds with the normal computed above for a flat convex quad, so
  // pushTriangle is not needed. Both triangles share the tl to br diagonal.
  indices.insert(indices.end(), {a, b, d, b, c, d});
  return *this;
}

MeshBuilder& MeshBuilder::box(vec3 size, const mat4& at, vec4 color) {
  const vec3 half = size * 0.5f;
  // Outward normal and the face's up as seen from outside; right = cross(n, up).
  const vec3 faces[6][2] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                            {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
  for (const auto& f : faces) {
    vec3 n = f[0], up = f[1], right = glm::cross(n, up);
    vec3 centre = n * half, r = right * half, u = up * half;
    // Each face gets its own four vertices, 24 in all, because corners shared between faces could
    // not hold three different normals. The lambda maps i and j from 0..1 to -1..1 around the face
    // centre.
    grid(1, 1, at, color, [&](int i, int j, vec3& p, vec3& nn, vec2& uv) {
      uv = {static_cast<float>(i), static_cast<float>(j)};
      p = centre + r * (uv.x * 2 - 1) + u * (uv.y * 2 - 1);
      nn = n;
    });
  }
  return *this;
}

MeshBuilder& MeshBuilder::roundedBox(vec3 size, float radius, int segments, const mat4& at,
                                     vec4 color) {
  const vec3 half = glm::abs(size) * 0.5f;
  // A radius beyond the smallest half extent would turn the inner box inside out, so it is capped
  // there.
  radius = std::min(radius, std::min(half.x, std::min(half.y, half.z)));
  if (radius <= 0 || segments < 1) return box(size, at, color);
  const vec3 inner = half - radius;
  // Lattice coordinates along one axis of half extent h: dense over the rounded bands.
  auto coord = [&](int k, float h) {
    // With h = 1, radius 0.5 and 2 segments, k = 0..5 gives -1, -0.75, -0.5, 0.5, 0.75, 1. A
    // single wide cell therefore spans the flat middle.
    if (k <= segments) return -h + radius * static_cast<float>(k) / static_cast<float>(segments);
    int m = k - segments - 1;
    return h - radius + radius * static_cast<float>(m) / static_cast<float>(segments);
  };
  const int steps = 2 * segments + 1;
  const vec3 faces[6][2] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                            {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
  for (const auto& f : faces) {
    vec3 n = f[0], up = f[1], right = glm::cross(n, up);
    // The axes are signed unit vectors, so the dot with their absolute value picks out the
    // matching half extent.
    float hr = glm::dot(glm::abs(right), half), hu = glm::dot(glm::abs(up), half);
    float hn = glm::dot(glm::abs(n), half);
    grid(steps, steps, at, color, [&](int i, int j, vec3& p, vec3& nn, vec2& uv) {
      float a = coord(i, hr), b = coord(j, hu);
      vec3 flat = n * hn + right * a + up * b;
      // The nearest point of the inner box is the centre of the rounding. Flat lies at least
      // radius beyond it along n, so the normalize never sees a zero vector. In the flat middle p
      // equals flat; on a shared edge both faces compute the same point and normal, which hides
      // the seam.
      vec3 core = glm::clamp(flat, -inner, inner);
      nn = glm::normalize(flat - core);
      p = core + nn * radius;
      uv = {(a / hr + 1) * 0.5f, (b / hu + 1) * 0.5f};
    });
  }
  return *this;
}

MeshBuilder& MeshBuilder::cylinder(float radius, float height, int segments, bool caps,
                                   const mat4& at, vec4 color) {
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  // Columns 0 and segments lie at the same place but carry u = 0 and u = 1, so the texture does
  // not run backwards across the last cell.
  grid(segments, 1, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    float u = static_cast<float>(i) / static_cast<float>(segments), a = u * kTau;
    n = {std::cos(a), 0, std::sin(a)};
    p = vec3(n.x * radius, j ? h : -h, n.z * radius);
    uv = {u, static_cast<float>(j)};
  });
  if (!caps) return *this;
  const glm::mat3 nm = normalMatrixOf(at);
  // Caps need their own rim vertices, as the side's normals point outwards rather than along y.
  for (float side : {-1.f, 1.f}) {
    vec3 n(0, side, 0);
    uint32_t centre = vertex(at, nm, vec3(0, side * h, 0), n, {0.5f, 0.5f}, color);
    for (int i = 0; i <= segments; ++i) {
      float a = static_cast<float>(i) / static_cast<float>(segments) * kTau;
      vec2 c(std::cos(a), std::sin(a));
      uint32_t v = vertex(at, nm, vec3(c.x * radius, side * h, c.y * radius), n,
                          vec2(0.5f) + c * 0.5f, color);
      // Rim vertices are stored one after another, so v - 1 is the previous one; the first has no
      // partner yet. pushTriangle orients both the lower and the upper fan.
      if (i > 0) pushTriangle(indices, vertices, normals, centre, v - 1, v);
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::cone(float radius, float height, int segments, const mat4& at,
                               vec4 color) {
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  grid(segments, 1, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    float u = static_cast<float>(i) / static_cast<float>(segments), a = u * kTau;
    // Perpendicular to the slope, which runs by (-radius, height) from rim to apex: the dot
    // product is -height * radius + radius * height = 0.
    n = glm::normalize(vec3(std::cos(a) * height, radius, std::sin(a) * height));
    // The apex is repeated once per column so that each keeps its own slope normal; one triangle
    // of each side cell has zero area there.
    float r = j ? 0.f : radius;
    p = vec3(std::cos(a) * r, j ? h : -h, std::sin(a) * r);
    uv = {u, static_cast<float>(j)};
  });
  const glm::mat3 nm = normalMatrixOf(at);
  vec3 n(0, -1, 0);
  uint32_t centre = vertex(at, nm, vec3(0, -h, 0), n, {0.5f, 0.5f}, color);
  for (int i = 0; i <= segments; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(segments) * kTau;
    vec2 c(std::cos(a), std::sin(a));
    uint32_t v =
        vertex(at, nm, vec3(c.x * radius, -h, c.y * radius), n, vec2(0.5f) + c * 0.5f, color);
    if (i > 0) pushTriangle(indices, vertices, normals, centre, v - 1, v);
  }
  return *this;
}

MeshBuilder& MeshBuilder::sphere(float radius, int segments, int rings, const mat4& at,
                                 vec4 color) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  grid(segments, rings, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    uv = {static_cast<float>(i) / static_cast<float>(segments),
          static_cast<float>(j) / static_cast<float>(rings)};
    // The angle t runs from 0 at the bottom pole to half a turn at the top, so with 2 rings the
    // rows lie at -radius, 0 and radius. Pole vertices repeat once per column.
    float a = uv.x * kTau, t = uv.y * kTau * 0.5f;
    n = {std::sin(t) * std::cos(a), -std::cos(t), std::sin(t) * std::sin(a)};
    p = n * radius;
  });
  return *this;
}

MeshBuilder& MeshBuilder::capsule(float radius, float height, int segments, int rings,
                                  const mat4& at, vec4 color) {
  segments = std::max(segments, 3);
  rings = std::max(rings / 2 * 2, 2);  // even: the equator splits the two ends
  // Height counts both round ends. At 2 * radius or less the offset is 0 and the shape becomes a
  // sphere of the given radius.
  const float offset = std::max(0.f, height * 0.5f - radius);
  const float total = 2 * (offset + radius);
  // Rows 0..rings+1: the equator row appears twice, once on each end, joined by the side.
  grid(segments, rings + 1, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    // With 4 rings, rows 0..2 use rings 0..2 shifted down and rows 3..5 use rings 2..4 shifted up.
    bool top = j > rings / 2;
    int ring = top ? j - 1 : j;
    float u = static_cast<float>(i) / static_cast<float>(segments), a = u * kTau;
    float t = static_cast<float>(ring) / static_cast<float>(rings) * kTau * 0.5f;
    n = {std::sin(t) * std::cos(a), -std::cos(t), std::sin(t) * std::sin(a)};
    p = n * radius + vec3(0, top ? offset : -offset, 0);
    // The v coordinate follows height instead of angle: radius 0.5 and height 2 put the lower
    // equator, y = -0.5, at v = 0.25. The test avoids dividing by zero for a capsule of no size.
    uv = {u, total > 0 ? (p.y + total * 0.5f) / total : 0.f};
  });
  return *this;
}

MeshBuilder& MeshBuilder::torus(float radius, float tube, int segments, int sides, const mat4& at,
                                vec4 color) {
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  grid(segments, sides, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    uv = {static_cast<float>(i) / static_cast<float>(segments),
          static_cast<float>(j) / static_cast<float>(sides)};
    float a = uv.x * kTau, b = uv.y * kTau;
    // Angle a goes round the main ring and b round the tube. The normal points away from the
    // tube's centre line, so adding n * tube to a point on that line reaches the surface.
    n = {std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
    p = vec3(std::cos(a), 0, std::sin(a)) * radius + n * tube;
  });
  return *this;
}

MeshBuilder& MeshBuilder::plane(vec2 size, int cells, vec2 uvRepeat, const mat4& at, vec4 color) {
  cells = std::max(cells, 1);
  grid(cells, cells, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    vec2 s(static_cast<float>(i) / static_cast<float>(cells),
           static_cast<float>(j) / static_cast<float>(cells));
    // Centred on the origin: a width of 10 in 2 cells puts the columns at x = -5, 0 and 5.
    p = vec3((s.x - 0.5f) * size.x, 0, (s.y - 0.5f) * size.y);
    n = kUp;
    uv = s * uvRepeat;
  });
  return *this;
}

MeshBuilder& MeshBuilder::quad(vec2 size, const mat4& at, vec4 color) {
  grid(1, 1, at, color, [&](int i, int j, vec3& p, vec3& n, vec2& uv) {
    uv = {static_cast<float>(i), static_cast<float>(j)};
    p = vec3((uv.x - 0.5f) * size.x, (uv.y - 0.5f) * size.y, 0);
    n = {0, 0, -1};
  });
  return *this;
}

// Copies a mesh in under a placement. Attribute lists shorter than the vertex list are filled with
// kUp, zero UVs and the plain color; existing vertex colours are multiplied by color.
MeshBuilder& MeshBuilder::append(const Mesh& mesh, const mat4& at, vec4 color) {
  const glm::mat3 nm = normalMatrixOf(at);
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  const auto& v = mesh.vertices();
  for (size_t i = 0; i < v.size(); ++i) {
    vec3 n = i < mesh.normals().size() ? mesh.normals()[i] : kUp;
    vec2 uv = i < mesh.uvs().size() ? mesh.uvs()[i] : vec2(0);
    vec4 c = i < mesh.colors().size() ? mesh.colors()[i] * color : color;
    vertex(at, nm, v[i], n, uv, c);
  }
  // Mirroring placements reverse the winding.
  const bool flip = glm::determinant(glm::mat3(at)) < 0;
  const auto& idx = mesh.indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    // Indices are tested before base is added; a triangle that points past the source's vertices
    // would otherwise reach into other geometry or beyond the arrays. One or two leftover indices
    // at the end are ignored.
    if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size()) continue;
    uint32_t a = base + idx[t], b = base + idx[t + 1], c = base + idx[t + 2];
    if (flip) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  return *this;
}

MeshBuilder& MeshBuilder::append(const MeshBuilder& other, const mat4& at, vec4 color) {
  Mesh scratch;
  other.writeTo(scratch);
  scratch.setColors(other.colors);
  return append(scratch, at, color);
}

// All five go together, since indices left behind would refer to removed vertices.
void MeshBuilder::clear() {
  vertices.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
}

void MeshBuilder::writeTo(Mesh& mesh) const {
  mesh.setVertices(vertices);
  mesh.setNormals(normals);
  mesh.setUVs(uvs);
  // Colours that are all white are passed as an empty list, which append() reads back as white
  // times its color.
  bool tinted = std::any_of(colors.begin(), colors.end(), [](vec4 c) { return c != vec4(1); });
  mesh.setColors(tinted ? colors : std::vector<vec4>{});
  mesh.setIndices(indices);
  // Comes last so that the bounds match the vertices just set.
  mesh.recalculateBounds();
}

// The builder is left unchanged, so it can be extended and built again.
Mesh& MeshBuilder::build(Assets& assets, std::string name) const {
  Mesh& mesh = assets.create<Mesh>(std::move(name));
  writeTo(mesh);
  return mesh;
}

Mesh& makeBoxMesh(Assets& assets, std::string name, vec3 size) {
  return MeshBuilder().box(size).build(assets, std::move(name));
}

Mesh& makeSphereMesh(Assets& assets, std::string name, float radius) {
  return MeshBuilder().sphere(radius).build(assets, std::move(name));
}

Mesh& makeCylinderMesh(Assets& assets, std::string name, float radius, float height) {
  return MeshBuilder().cylinder(radius, height).build(assets, std::move(name));
}

Mesh& makePlaneMesh(Assets& assets, std::string name, vec2 size, vec2 uvRepeat) {
  // One cell is enough for a flat surface; uvRepeat sets the tiling without adding vertices.
  return MeshBuilder().plane(size, 1, uvRepeat).build(assets, std::move(name));
}

Mesh& makeQuadMesh(Assets& assets, std::string name, vec2 size) {
  return MeshBuilder().quad(size).build(assets, std::move(name));
}

}  // namespace tr
