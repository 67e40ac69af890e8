// Helpers every effect may use. Written to the common subset of GLSL 3.30 core and ES 3.00:
// float literals everywhere, no implicit int-to-float conversions.
const float FX_TAU = 6.28318530718;
const vec3 FX_LUMA = vec3(0.299, 0.587, 0.114);

float fxHash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
vec2 fxHash2(vec2 p) {
  float h = fxHash(p);
  return vec2(h, fxHash(p + h + 17.17));
}
float fxNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(fxHash(i), fxHash(i + vec2(1.0, 0.0)), u.x),
             mix(fxHash(i + vec2(0.0, 1.0)), fxHash(i + vec2(1.0, 1.0)), u.x), u.y);
}
vec2 fxRotate(vec2 p, float radians) {
  float c = cos(radians);
  float s = sin(radians);
  return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
vec2 fxTexel() { return 1.0 / vec2(textureSize(_MainTex, 0)); }

// Every tap picks its mip level from the image's own size on screen, not from the coordinates it
// reads: where those jump (fract() wraps, per-cell or per-pixel offsets) their derivatives are
// huge, and the GPU would take the smallest mip there and draw grey seams.
vec4 fxSample(vec2 uv) { return textureGrad(_MainTex, uv, dFdx(vUV), dFdy(vUV)); }
// For coordinates that are the image's scaled by `zoom` (a tiled or zoomed picture is smaller).
vec4 fxSampleZoomed(vec2 uv, vec2 zoom) {
  return textureGrad(_MainTex, uv, dFdx(vUV) * zoom, dFdy(vUV) * zoom);
}
// Taps of blurs and filters stay inside the image: sprites repeat, so a tap past one edge would
// read the opposite one. The margin is half a texel of the mip level in use.
vec4 fxSampleEdge(vec2 uv) {
  vec2 size = vec2(textureSize(_MainTex, 0));
  vec2 footprint = max(abs(dFdx(vUV)), abs(dFdy(vUV))) * size;
  vec2 margin = 0.5 * max(footprint, vec2(1.0)) / size;
  return fxSample(clamp(uv, margin, 1.0 - margin));
}
// Transparent outside the image, so bent coordinates do not wrap round.
vec4 fxSampleClamped(vec2 uv) {
  vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
  return fxSampleEdge(uv) * (inside.x * inside.y);
}
// Averages of colours weigh each by its alpha, so transparent texels (whatever colour they hold)
// do not darken or tint the edges of a sprite.
vec4 fxPremultiply(vec4 c) { return vec4(c.rgb * c.a, c.a); }
vec4 fxUnpremultiply(vec4 p) { return p.a > 0.0 ? vec4(p.rgb / p.a, p.a) : vec4(0.0); }
void fxOut(vec4 c) { fragColor = c * vColor; }

// Voronoi shards of a unit grid: the shard's cell, its centre, and the distance to the nearest
// border between two shards, measured square to the border (so cracks are even lines, not the
// wedges that the gap between the two nearest centres draws).
void fxCells(vec2 p, float seed, out vec2 cell, out vec2 centre, out float border) {
  vec2 n = floor(p);
  vec2 f = fract(p);
  vec2 nearest = vec2(0.0);
  vec2 toNearest = vec2(0.0);
  float d1 = 8.0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      vec2 g = vec2(float(i), float(j));
      vec2 r = g + fxHash2(n + g + seed * 13.7) - f;
      float d = dot(r, r);
      if (d < d1) {
        d1 = d;
        nearest = g;
        toNearest = r;
      }
    }
  }
  border = 8.0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      vec2 g = nearest + vec2(float(i), float(j));
      vec2 r = g + fxHash2(n + g + seed * 13.7) - f;
      vec2 between = r - toNearest;
      if (dot(between, between) > 1e-6) border = min(border, dot(0.5 * (toNearest + r), normalize(between)));
    }
  }
  cell = n + nearest;
  centre = p + toNearest;
}
// Coverage of a crack line `widthPx` screen pixels wide along the borders of fxCells(p): the same
// width everywhere and at every size, smoothed over one pixel so it never breaks into dashes.
float fxCrackLine(float border, vec2 p, float widthPx) {
  float perPixel = max(length(fwidth(p)) * 0.7071, 1e-5);
  return 1.0 - smoothstep(0.5 * widthPx - 0.5, 0.5 * widthPx + 0.5, border / perPixel);
}
