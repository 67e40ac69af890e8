/*
 * Paints generated pictures into a texture at the size it already has. Plain patterns work out a
 * colour per texel inside Texture::generate. Layered pictures go through a float buffer: shapes
 * are described by signed distances, negative inside, which become antialiased coverage; they are
 * blended in drawing order and written to the texture at the end. Number painting differs in that
 * it draws over what the texture already holds. Random detail comes from hashes of a caller's
 * seed, so it can be repeated.
 */
#include "platform/render/texture_builders.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tr {

namespace {

constexpr float kTau = 6.28318530718f;

// Equal inputs give equal results, which lets noise look up a lattice point again instead of
// storing it. The products are meant to wrap, as unsigned arithmetic does.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// A tiny generator of our own, so painting never touches the game's random sequence.
struct Stream {
  uint32_t state;
  float next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    // The low bits of such a linear sequence repeat quickly, so the state is hashed before use.
    // Keeping 24 bits and dividing by 2^24 fits a float exactly and stays below 1.
    return static_cast<float>(hash3(state, 0x9e37u, 7u) >> 8) / 16777216.f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// Straight-alpha RGBA in floats, composited with "over", then stored into the texture once.
struct Paint {
  int w, h;
  std::vector<vec4> px;
  Paint(int width, int height, vec4 fill)
      : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
  vec4& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  // Colours are weighted by their alphas and divided by the resulting alpha. Opaque white at
  // coverage 0.5 over opaque black gives outA 1 and mid grey; over a fully transparent texel it
  // stays pure white with alpha 0.5. The texel must lie inside the buffer, as `at` does not check.
  void over(int x, int y, vec4 c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.f, 1.f);
    if (a <= 0) return;
    vec4& d = at(x, y);
    float outA = a + d.a * (1 - a);
    vec3 rgb = outA > 0 ? (vec3(c) * a + vec3(d) * d.a * (1 - a)) / outA : vec3(c);
    d = vec4(rgb, outA);
  }
  // A line from a to b (pixels) `width` wide, antialiased.
  void segment(vec2 a, vec2 b, float width, vec4 c) {
    // Coverage reaches zero half a pixel outside the line's half width, so this margin keeps the
    // soft edge inside the box. The box is then clipped to the image, which lets end points lie
    // outside it.
    float r = width * 0.5f + 1;
    int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - r)));
    int x1 = std::min(w - 1, int(std::ceil(std::max(a.x, b.x) + r)));
    int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - r)));
    int y1 = std::min(h - 1, int(std::ceil(std::max(a.y, b.y) + r)));
    vec2 ab = b - a;
    // The floor avoids a division by zero when a and b coincide; such a segment comes out as a
    // round dot.
    float len2 = std::max(glm::dot(ab, ab), 1e-6f);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        vec2 p(x + 0.5f, y + 0.5f);
        // Position of the nearest point along the segment. Clamping it to the ends is what rounds
        // them off.
        float k = std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
        float d = glm::length(p - (a + ab * k));
        // The edge fades over one pixel: for width 4, coverage is 1 at distance 1.5, 0.5 at 2 and
        // 0 at 2.5.
        over(x, y, c, std::clamp(width * 0.5f + 0.5f - d, 0.f, 1.f));
      }
  }
  // The texture must have the buffer's size, so that texel centres map back to their own indices:
  // column 3 of 8 arrives as u = 0.4375, and 0.4375 * 8 = 3.5 truncates to 3.
  Texture& store(Texture& t) {
    t.generate([&](float u, float v) {
      int x = std::min(w - 1, int(u * float(w))), y = std::min(h - 1, int(v * float(h)));
      return at(x, y);
    });
    return t;
  }
};

// Eases from 0 at e0 to 1 at e1, flat at both ends. The two must differ, because their difference
// is the divisor.
float smooth01(float e0, float e1, float x) {
  float k = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return k * k * (3 - 2 * k);
}

// Signed distance to a rounded rectangle of half size `half` around the origin.
float roundedRectDistance(vec2 p, vec2 half, float r) {
  // Taking absolute values folds the four corners into one. The box is shrunk by r and the
  // distance then reduced by r, which rounds the corner. With half (10, 5) and r 2, the point (12,
  // 0) gives q = (4, -3) and a distance of 4 - 2 = 2, outside.
  vec2 q = glm::abs(p) - (half - vec2(r));
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Glyphs of 5 x 7 cells, top row first: the numbers painted on the zones, and capitals for the
// words of painted panels.
struct Glyph {
  char c;
  const char* rows[7];
};
// paintNumber reads seven rows of five characters without checking, so a new glyph must have
// exactly that shape.
constexpr Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

// Matching is by exact case, so most lower-case letters find nothing; the caller has to handle
// null.
const Glyph* glyphFor(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

Texture& paintChecker(Texture& t, int cells, vec4 a, vec4 b) {
  cells = std::max(cells, 1);
  // The width sets the cell size for both axes, so cells stay square: a 64 x 32 texture with 8
  // cells has 8-texel cells, 8 across and 4 up.
  float cell = float(std::max(t.width(), 1)) / float(cells);
  t.generate([&](float u, float v) {
    int cx = int(u * float(t.width()) / cell), cy = int(v * float(t.height()) / cell);
    return ((cx + cy) & 1) ? b : a;
  });
  return t;
}

Texture& paintStripes(Texture& t, int count, vec4 a, vec4 b, bool vertical, float softness) {
  count = std::max(count, 1);
  // A quarter of a pair is half a band, so at full softness the fades on both sides of a band meet
  // at its centre.
  float soft = std::clamp(softness, 0.f, 1.f) * 0.25f;
  t.generate([&](float u, float v) {
    float s = (vertical ? u : v) * float(count);
    // Band b covers 0.25 to 0.75 of a pair, so the picture begins and ends with half a band of a,
    // and the halves join when the texture repeats.
    float f = s - std::floor(s);       // 0..1 across one a-then-b pair
    float dist = std::fabs(f - 0.5f);  // 0 at the centre of a b band, 0.5 at the centre of a
    float k =
        soft > 0 ? 1 - smooth01(0.25f - soft, 0.25f + soft, dist) : (dist < 0.25f ? 1.f : 0.f);
    return glm::mix(a, b, k);
  });
  return t;
}

Texture& paintGradient(Texture& t, vec4 from, vec4 to, bool horizontal) {
  t.generate([&](float u, float v) { return glm::mix(from, to, horizontal ? u : v); });
  return t;
}

Texture& paintNoise(Texture& t, uint32_t seed, float scale, vec4 a, vec4 b, int octaves) {
  octaves = std::clamp(octaves, 1, 8);
  auto lattice = [&](int x, int y, int period, uint32_t s) {
    // Wrapping by the period makes the right edge use the same lattice points as the left, so the
    // noise tiles. The second modulo handles negatives: -1 with period 4 becomes 3.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return float(hash3(uint32_t(x), uint32_t(y), s) >> 8) / 16777216.f;
  };
  auto value = [&](float u, float v, int period, uint32_t s) {
    float x = u * float(period), y = v * float(period);
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // Smoothing the fractions flattens the blend at lattice points, hiding the creases that
    // straight interpolation would show there.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float top = glm::mix(lattice(ix, iy + 1, period, s), lattice(ix + 1, iy + 1, period, s), fx);
    float bottom = glm::mix(lattice(ix, iy, period, s), lattice(ix + 1, iy, period, s), fx);
    return glm::mix(bottom, top, fy);
  };
  // The period has to be a whole number of at least 1 for the wrap to work.
  const int base = std::max(1, int(std::lround(scale)));
  t.generate([&](float u, float v) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
      // Each octave doubles the lattice density at half the strength, and its shifted seed keeps
      // it from echoing the others. Dividing by the summed strengths, 1 + 0.5 + 0.25 = 1.75 for
      // three octaves, brings the result back to 0..1.
      sum += amp * value(u, v, base << o, seed + uint32_t(o) * 101u);
      norm += amp;
      amp *= 0.5f;
    }
    return glm::mix(a, b, sum / norm);
  });
  return t;
}

Texture& paintSoftDot(Texture& t, vec4 color, float hardness) {
  // Staying below 1 keeps the two limits passed to smooth01 apart.
  float inner = std::clamp(hardness, 0.f, 0.99f);
  t.generate([&](float u, float v) {
    // The distance is 1 at the middle of an edge and more towards the corners, so the corners are
    // fully transparent. On a texture that is not square the dot becomes an ellipse.
    float r = glm::length(vec2(u, v) * 2.f - 1.f);
    float k = 1 - smooth01(inner, 1, r);
    return vec4(vec3(color), color.a * k);
  });
  return t;
}

Texture& paintCircle(Texture& t, vec4 fill, float borderPx, vec4 border) {
  const float size = float(std::min(t.width(), t.height()));
  // The spare pixel leaves room for the soft rim, which would otherwise be cut off at the
  // texture's edge.
  const float radius = size * 0.5f - 1;
  // Transparent texels still carry the fill colour, so that filtering across the rim does not
  // blend in a foreign colour.
  Paint p(t.width(), t.height(), vec4(vec3(fill), 0));
  vec2 c(float(t.width()) * 0.5f, float(t.height()) * 0.5f);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      float d = glm::length(vec2(x + 0.5f, y + 0.5f) - c) - radius;
      // Half a pixel inside the outline is fully covered, half a pixel outside not at all.
      float cover = std::clamp(0.5f - d, 0.f, 1.f);
      // The border lies inside the outline. With borderPx 3 the colour turns from fill to border
      // between d = -3.5 and d = -2.5.
      vec4 col =
          borderPx > 0 ? glm::mix(fill, border, std::clamp(d + borderPx + 0.5f, 0.f, 1.f)) : fill;
      p.over(x, y, col, cover);
    }
  return p.store(t);
}

Texture& paintRoundedRect(Texture& t, float radiusPx, vec4 fill, float borderPx, vec4 border) {
  vec2 half(float(t.width()) * 0.5f, float(t.height()) * 0.5f);
  float r = std::clamp(radiusPx, 0.f, std::min(half.x, half.y) - 1);
  Paint p(t.width(), t.height(), vec4(vec3(fill), 0));
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // The shape is half a pixel smaller on each side than the texture, so along the straight
      // edges the outermost texel centres lie on the outline and get coverage 0.5.
      float d = roundedRectDistance(vec2(x + 0.5f, y + 0.5f) - half, half - vec2(0.5f), r);
      vec4 col =
          borderPx > 0 ? glm::mix(fill, border, std::clamp(d + borderPx + 0.5f, 0.f, 1.f)) : fill;
      p.over(x, y, col, std::clamp(0.5f - d, 0.f, 1.f));
    }
  // Also sets the nine-slice margins, wide enough for the corner curve or the border plus one
  // texel, yet short of the middle. A 64 x 64 texture with radius 12 and border 3 gets 13.
  float m = std::min(std::ceil(std::max(r, borderPx)) + 1, std::min(half.x, half.y) - 1);
  t.border = vec4(std::max(m, 0.f));
  return p.store(t);
}

// The marks draw from one random stream in sequence, so adding or removing a draw changes what is
// painted after it.
Texture& paintCracks(Texture& t, uint32_t seed, float damage, vec4 color) {
  Paint p(t.width(), t.height(), vec4(vec3(color), 0));
  damage = std::clamp(damage, 0.f, 1.f);
  // Nothing to draw still overwrites the texture, leaving it fully transparent.
  if (damage <= 0 || p.w == 0 || p.h == 0) return p.store(t);
  const float size = float(std::min(p.w, p.h));
  Stream rnd{seed * 2654435761u + 1u};
  // Cracks: from each impact, branching random walks that thin out as they go.
  const int impacts = 1 + int(damage * 3);
  // Damage sets both number and length of the marks: 0.5 gives 2 impacts of 7 rays and 7
  // scratches.
  for (int i = 0; i < impacts; ++i) {
    vec2 origin(rnd.range(0.2f, 0.8f) * float(p.w), rnd.range(0.2f, 0.8f) * float(p.h));
    const int rays = 4 + int(damage * 6);
    for (int k = 0; k < rays; ++k) {
      struct Arm {
        vec2 at;
        float angle, width, left;
      };
      // Rays start evenly spread round the impact, each shifted by at most 0.3 of the spacing, so
      // neighbours keep their order at the start.
      std::vector<Arm> arms{{origin, (float(k) + rnd.range(-0.3f, 0.3f)) / float(rays) * kTau,
                             std::max(1.f, size * 0.012f), size * (0.15f + 0.45f * damage)}};
      // Branches wait on this stack until the current arm is finished. A branch starts with 0.7 of
      // the width and 0.6 of the remaining length, so branching dies out.
      while (!arms.empty()) {
        Arm a = arms.back();
        arms.pop_back();
        // Width alone would also end the walk: at 0.93 per step, an arm 3 pixels wide falls below
        // 0.4 after 28 steps.
        while (a.left > 0 && a.width > 0.4f) {
          float step = size * rnd.range(0.03f, 0.07f);
          a.angle += rnd.range(-0.45f, 0.45f);
          vec2 to = a.at + vec2(std::cos(a.angle), std::sin(a.angle)) * step;
          p.segment(a.at, to, a.width, color);
          // A lighter edge beside the crack reads as a chipped surface.
          p.segment(a.at + vec2(0.8f), to + vec2(0.8f), a.width * 0.6f,
                    vec4(1, 1, 1, color.a * 0.35f));
          a.at = to;
          a.left -= step;
          a.width *= 0.93f;
          if (rnd.next() < 0.18f)
            arms.push_back({a.at, a.angle + rnd.range(-1.2f, 1.2f), a.width * 0.7f, a.left * 0.6f});
        }
      }
    }
  }
  // Scratches: thin straight strokes across the surface.
  const int scratches = int(damage * 14);
  // Painted after the cracks and so on top of them, but fainter. Damage below 1/14 gives none.
  for (int i = 0; i < scratches; ++i) {
    vec2 a(rnd.next() * float(p.w), rnd.next() * float(p.h));
    float ang = rnd.range(0, kTau), len = size * rnd.range(0.08f, 0.3f);
    vec2 b = a + vec2(std::cos(ang), std::sin(ang)) * len;
    p.segment(a, b, std::max(0.8f, size * 0.004f), vec4(vec3(color), color.a * 0.55f));
  }
  return p.store(t);
}

// Collects the centres of the lit cells of a centred line of text, finds how far nearby texels are
// from the closest one, and turns that distance into a filled shape with a rim.
Texture& paintNumber(Texture& t, const std::string& text, float cell, vec4 fill, vec4 edge,
                     float edgeWidth) {
  std::vector<vec2> lit;  // cell centres, texels
  // A character takes 5 cells plus a gap of 1, and the last has no gap: three characters are 17
  // cells wide.
  const float width = (static_cast<float>(text.size()) * 6 - 1) * cell;
  // This is the text's top-left corner. Glyph rows run downwards while the texture's y runs up,
  // hence the minus sign below.
  const vec2 origin((static_cast<float>(t.width()) - width) * 0.5f,
                    (static_cast<float>(t.height()) + 7 * cell) * 0.5f);
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = glyphFor(text[i]);
    // An unknown character, such as a space, still takes up its place.
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '#')
          lit.push_back(origin +
                        vec2((static_cast<float>(i) * 6 + static_cast<float>(col) + 0.5f) * cell,
                             -(static_cast<float>(row) + 0.5f) * cell));
  }
  // Distance to the nearest lit cell's rounded square (negative inside), near the cells only.
  const float half = cell * 0.62f, radius = cell * 0.2f, reach = half + edgeWidth + 1;
  // The large start value marks texels that no cell reaches; they get no coverage below and keep
  // their picture.
  std::vector<float> dist(static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()), 1e9f);
  // A cell's square extends 0.62 of a cell from its centre, more than the 0.5 that would just
  // touch, so neighbouring squares overlap and strokes have no seams.
  for (vec2 c : lit) {
    const int x0 = std::max(0, static_cast<int>(c.x - reach)),
              x1 = std::min(t.width() - 1, static_cast<int>(c.x + reach));
    const int y0 = std::max(0, static_cast<int>(c.y - reach)),
              y1 = std::min(t.height() - 1, static_cast<int>(c.y + reach));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const vec2 q =
            glm::abs(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - c) -
            vec2(half - radius);
        float& d =
            dist[static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)];
        // Keeping the smallest distance merges the squares into one outline, so the rim follows
        // the whole glyph and not its single cells.
        d = std::min(
            d, glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius);
      }
  }
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      const float d =
          dist[static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)];
      const float inEdge = std::clamp(edgeWidth + 0.5f - d, 0.f, 1.f);
      if (inEdge <= 0) continue;
      const float inFill = std::clamp(0.5f - d, 0.f, 1.f);
      // The rim is mixed towards an opaque colour, with edge.a as its strength, so it never makes
      // an opaque background see-through.
      const vec4 rim = glm::mix(t.pixel(x, y), vec4(vec3(edge), 1), edge.a * inEdge);
      // The fill replaces what is under it: where inFill is 1 the texel becomes exactly `fill`,
      // alpha included.
      t.setPixel(x, y, glm::mix(rim, fill, inFill));
    }
  return t;
}

Texture& paintPointingHand(Texture& t, vec4 fill, vec4 edge) {
  Paint p(t.width(), t.height(), vec4(vec3(fill), 0));
  const float size = float(std::min(p.w, p.h));
  const float px = 2.f / size;  // one pixel in hand units (the hand spans -1..1)
  // Signed distance to a thick line with round ends; a and b must differ, since the squared length
  // is a divisor.
  auto capsule = [](vec2 q, vec2 a, vec2 b, float r) {
    const vec2 ab = b - a;
    const float k = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
    return glm::length(q - (a + ab * k)) - r;
  };
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // Both axes are divided by the shorter side, so the hand keeps its proportions and sits in
      // the lower-left square of a longer texture.
      const vec2 q((x + 0.5f) / size * 2 - 1, (y + 0.5f) / size * 2 - 1);
      // Palm, the raised index finger, three folded fingers, the thumb and the cuff.
      float d = roundedRectDistance(q - vec2(0.06f, -0.38f), {0.36f, 0.3f}, 0.14f);
      // Taking the minimum of distances joins the parts into one silhouette, without outlines
      // where they overlap.
      d = std::min(d, capsule(q, {-0.12f, -0.2f}, {-0.12f, 0.68f}, 0.13f));
      for (int i = 0; i < 3; ++i)
        d = std::min(d, capsule(q, {0.02f + 0.14f * float(i), -0.2f},
                                {0.02f + 0.14f * float(i), 0.02f - 0.05f * float(i)}, 0.085f));
      d = std::min(d, capsule(q, {-0.26f, -0.42f}, {-0.5f, -0.12f}, 0.1f));
      const float cuff = roundedRectDistance(q - vec2(0.06f, -0.82f), {0.3f, 0.12f}, 0.04f);
      // The order makes the outline: the shape grown by 0.06 is painted in the edge colour, then
      // hand and cuff cover all but its rim. Dividing by px turns hand units into pixels; at size
      // 128 the rim is 0.06 * 64 = 3.84 pixels.
      p.over(x, y, edge, std::clamp(0.5f - (std::min(d, cuff) - 0.06f) / px, 0.f, 1.f));
      p.over(x, y, fill, std::clamp(0.5f - d / px, 0.f, 1.f));
      p.over(x, y, glm::mix(fill, edge, 0.35f), std::clamp(0.5f - cuff / px, 0.f, 1.f));
      // The fingernail, so the finger reads as a finger at a glance.
      const float nail = roundedRectDistance(q - vec2(-0.12f, 0.6f), {0.065f, 0.09f}, 0.05f);
      p.over(x, y, glm::mix(fill, edge, 0.25f), std::clamp(0.5f - nail / px, 0.f, 1.f));
    }
  return p.store(t);
}

Texture& paintDragArrow(Texture& t, vec4 fill, vec4 edge) {
  Paint p(t.width(), t.height(), vec4(vec3(fill), 0));
  const float w = float(p.w), h = float(p.h);
  // Sizes follow from the height alone, so a wider texture only lengthens the shaft. At height 100
  // the stroke is 16 and the rim 6.
  const float stroke = h * 0.16f, rim = std::max(2.f, h * 0.06f);
  const vec2 l(h * 0.3f, h * 0.5f), r(w - h * 0.3f, h * 0.5f);
  const vec2 up(h * 0.26f, h * 0.26f), down(h * 0.26f, -h * 0.26f);
  // The whole arrow is drawn wide in the edge colour before the narrower fill, 28 then 16 pixels
  // at height 100. Finishing one line at a time would leave edge colour across the joints.
  for (float width : {stroke + 2 * rim, stroke}) {
    const vec4 c = width > stroke ? edge : fill;
    p.segment(l, r, width, c);
    p.segment(l, l + up, width, c);
    p.segment(l, l + down, width, c);
    // Subtracting the offsets mirrors the head: r - down points up and to the left.
    p.segment(r, r - down, width, c);
    p.segment(r, r - up, width, c);
  }
  return p.store(t);
}

Texture& paintFace(Texture& t, int mood) {
  mood = std::clamp(mood, 0, kFaceMoods - 1);
  const float m = float(mood) / float(kFaceMoods - 1);  // 0 sad .. 1 overjoyed
  Paint p(t.width(), t.height(), vec4(1, 0.85f, 0.2f, 0));
  const float size = float(std::min(p.w, p.h));
  const float px = 2.f / size;  // one pixel in face units (the face spans -1..1)
  // Turns a signed distance in face units into coverage with an edge one pixel wide.
  auto cover = [&](float d) { return std::clamp(0.5f - d / px, 0.f, 1.f); };

  const vec4 skinTop = glm::mix(vec4(1.0f, 0.86f, 0.45f, 1), vec4(1.0f, 0.9f, 0.3f, 1), m);
  const vec4 skinBottom = glm::mix(vec4(0.93f, 0.68f, 0.25f, 1), vec4(1.0f, 0.66f, 0.1f, 1), m);
  const vec4 line{0.36f, 0.2f, 0.08f, 1};
  const vec4 mouthFill{0.5f, 0.1f, 0.12f, 1};
  const vec4 tongue{0.95f, 0.42f, 0.45f, 1};
  const vec4 tear{0.35f, 0.7f, 1.0f, 0.9f};
  const vec4 blush{1.0f, 0.45f, 0.4f, 0.45f};

  // Mouth: a stroke whose curve turns from a frown to a smile; open and widening from mood 6.
  const float curve = (float(mood) - 3.5f) / 4.5f;
  const float mouthY = mood >= 6 ? -0.27f : -0.42f, mouthW = 0.42f + 0.08f * m;
  // Zero marks a closed mouth and selects the single stroke further down.
  const float open = mood >= 6 ? 0.08f + 0.04f * float(mood - 6) : 0;
  // A parabola through the mouth. At curve 1 the centre lies 0.08 below mouthY and the ends 0.14
  // above it, a smile; a negative curve turns it over.
  auto mouthLine = [&](float x) {
    float k = x / mouthW;
    return mouthY + curve * 0.22f * (k * k) - curve * 0.08f;
  };

  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      vec2 q((x + 0.5f) / size * 2 - 1, (y + 0.5f) / size * 2 - 1);
      float r = glm::length(q);
      // Face disc with a soft top light, and its outline.
      vec4 skin = glm::mix(skinBottom, skinTop, std::clamp(q.y * 0.5f + 0.6f, 0.f, 1.f));
      float highlight = std::max(0.f, 1 - glm::length((q - vec2(-0.3f, 0.45f)) * vec2(1.4f, 2.2f)));
      skin = glm::mix(skin, vec4(1, 1, 0.9f, 1), highlight * 0.35f);
      // The line-coloured disc comes first and the smaller skin disc covers it, leaving a ring
      // 0.06 wide. The features follow, since later layers hide earlier ones.
      p.over(x, y, line, cover(r - 0.96f));
      p.over(x, y, skin, cover(r - 0.9f));
      if (mood >= 8) {  // rosy cheeks
        for (float side : {-1.f, 1.f}) {
          float d = glm::length((q - vec2(side * 0.55f, -0.15f)) * vec2(1, 1.6f)) - 0.16f;
          p.over(x, y, blush, cover(d) * (mood == 9 ? 1.f : 0.7f));
        }
      }
      // Eyes: ovals, closed happy arcs at the top mood.
      for (float side : {-1.f, 1.f}) {
        vec2 e = q - vec2(side * 0.32f, 0.22f);
        if (mood == 9) {
          // Distance to a flattened ring; the test on e.y keeps its upper part, which makes the
          // arch.
          float arc = std::fabs(glm::length(e * vec2(1, 1.3f) + vec2(0, 0.1f)) - 0.15f);
          if (e.y > -0.08f) p.over(x, y, line, cover(arc - 0.035f));
        } else {
          // The oval's distance has no unit, so it is scaled by the smaller radius, 0.085, to give
          // cover roughly face units.
          float d = glm::length(e / vec2(0.085f, 0.13f)) - 1;
          p.over(x, y, line, cover(d * 0.085f));
          p.over(x, y, vec4(1, 1, 1, 0.9f), cover(glm::length(e - vec2(0.025f, 0.05f)) - 0.028f));
        }
        if (mood <= 2) {  // sad brows slanting up to the middle
          vec2 b = q - vec2(side * 0.32f, 0.47f);
          // At mood 0 the left brow has slope 0.45 and the right -0.45, so both rise towards the
          // nose; at mood 2 only 0.15 is left.
          float slope = side * -0.45f * (1 - float(mood) / 3.f);
          // The divisor turns the vertical gap into the distance at right angles to the line, so a
          // slanted brow keeps its thickness.
          float d = std::fabs(b.y - slope * b.x) / std::sqrt(1 + slope * slope);
          if (std::fabs(b.x) < 0.15f) p.over(x, y, line, cover(d - 0.03f));
        }
      }
      // Mouth.
      if (std::fabs(q.x) <= mouthW) {
        float yl = mouthLine(q.x);
        if (open > 0) {
          float k = q.x / mouthW;
          // The lower lip hangs deepest at the centre, 0.16 below the upper one at mood 6, and
          // meets it at the corners.
          float bottom = yl - open * (1 - k * k) * 2.f;
          float top = yl;
          if (q.y <= top && q.y >= bottom) {
            bool inTongue =
                glm::length((q - vec2(0, bottom + open * 0.5f)) * vec2(1, 1.6f)) < open * 1.1f;
            // The filling has hard edges, which the lip line painted next covers.
            p.over(x, y, inTongue && mood >= 8 ? tongue : mouthFill, 1);
          }
          float edge = std::min(std::fabs(q.y - top), std::fabs(q.y - bottom));
          if (q.y <= top + 0.05f && q.y >= bottom - 0.05f) p.over(x, y, line, cover(edge - 0.03f));
        } else {
          // Derivative of mouthLine at q.x, used to keep the stroke evenly thick where it bends; a
          // change to the 0.22 there needs 0.44 here to follow.
          float slope = curve * 0.44f * q.x / (mouthW * mouthW);
          float d = std::fabs(q.y - yl) / std::sqrt(1 + slope * slope);
          p.over(x, y, line, cover(d - 0.04f));
        }
      }
      if (std::fabs(q.x) > mouthW && std::fabs(q.x) < mouthW + 0.05f) {  // round line ends
        float ex = q.x > 0 ? mouthW : -mouthW;
        float d = glm::length(q - vec2(ex, mouthLine(ex))) - 0.04f;
        p.over(x, y, line, cover(d));
      }
      if (mood <= 1) {  // a tear under the left eye
        vec2 d = q - vec2(-0.36f, -0.05f - 0.06f * float(1 - mood));
        // Squeezing the upper half by 0.55 stretches it to about 0.127 against 0.07 below, which
        // gives the drop its long top.
        float drop = glm::length(d * vec2(1, d.y > 0 ? 0.55f : 1)) - 0.07f;
        p.over(x, y, tear, cover(drop));
      }
    }
  return p.store(t);
}

}  // namespace tr
