#pragma once
// Textures the program paints for itself: surfaces for the track and props, shapes for the UI,
// damage overlays and the finish panel's faces. Each fills the texture at its present size and
// returns it; the same arguments always give the same pixels (a seed, never the shared random).
//
//   Texture& panel = assets.create<Texture>("Panel", 64, 64);
//   paintRoundedRect(panel, 24, {1, 1, 1, 0.9f});

#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace tr {

// Squares of `cells` across the width (and as many as fit square up the height).
Texture& paintChecker(Texture& t, int cells, vec4 a, vec4 b);
// `count` bands across (vertical stripes) or up (horizontal); `softness` 0..1 blurs their edges.
Texture& paintStripes(Texture& t, int count, vec4 a, vec4 b, bool vertical = true,
                      float softness = 0.1f);
// From `from` at the bottom (or left) to `to` at the top (or right).
Texture& paintGradient(Texture& t, vec4 from, vec4 to, bool horizontal = false);
// Smooth value noise between `a` and `b`, `scale` features across, tiling, `octaves` layers.
Texture& paintNoise(Texture& t, uint32_t seed, float scale, vec4 a, vec4 b, int octaves = 4);
// A round dot of `color` fading to transparent at the rim; `hardness` 0 (all soft) .. 1 (a disc).
Texture& paintSoftDot(Texture& t, vec4 color = vec4(1), float hardness = 0.2f);
// An antialiased disc filling the texture, with an optional ring `borderPx` wide.
Texture& paintCircle(Texture& t, vec4 fill, float borderPx = 0, vec4 border = vec4(0, 0, 0, 1));
// A rectangle with corners of `radiusPx`, filling the texture; sets the nine-slice border so UI
// panels keep their corners at any size.
Texture& paintRoundedRect(Texture& t, float radiusPx, vec4 fill, float borderPx = 0,
                          vec4 border = vec4(0, 0, 0, 1));
// A transparent overlay of cracks spreading from a few impact points and fine scratches;
// `damage` 0..1 sets how many and how far (0 leaves it clear).
Texture& paintCracks(Texture& t, uint32_t seed, float damage,
                     vec4 color = vec4(0.08f, 0.08f, 0.1f, 0.9f));
// `text` (digits, capitals, "x", "+", "-") centred on the texture in chunky rounded cells of
// `cell` texels, `fill` edged with `edge` `edgeWidth` texels wide, over what the texture holds:
// the numbers of the zones and the gates, the words of painted panels. Other characters leave a
// gap.
Texture& paintNumber(Texture& t, const std::string& text, float cell, vec4 fill, vec4 edge,
                     float edgeWidth);
// A hand seen from its back, the index finger pointing up, `fill` edged with `edge`: the
// touch hint's finger. The fingertip is at (0.44, 0.9) of the texture's width and height.
Texture& paintPointingHand(Texture& t, vec4 fill, vec4 edge);
// A double-headed arrow across the texture's width, `fill` edged with `edge`.
Texture& paintDragArrow(Texture& t, vec4 fill, vec4 edge);
// A round face from 0 (sad, tearful) to 9 (overjoyed); moods outside are clamped.
Texture& paintFace(Texture& t, int mood);
constexpr int kFaceMoods = 10;

}  // namespace tr
