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
vec4 fxSample(vec2 uv) { return texture(_MainTex, uv); }
// Transparent outside the image, so bent coordinates do not wrap round.
vec4 fxSampleClamped(vec2 uv) {
  vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
  return texture(_MainTex, clamp(uv, 0.0, 1.0)) * (inside.x * inside.y);
}
void fxOut(vec4 c) { fragColor = c * vColor; }

// Voronoi cells of a unit grid: the nearest feature point's cell, and the gap between the nearest
// two distances (small along the cracks between cells).
void fxCells(vec2 p, float seed, out vec2 cell, out vec2 centre, out float crack) {
  vec2 n = floor(p);
  vec2 f = fract(p);
  float d1 = 8.0;
  float d2 = 8.0;
  cell = n;
  centre = n + 0.5;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      vec2 g = vec2(float(i), float(j));
      vec2 o = fxHash2(n + g + seed * 13.7);
      float d = length(g + o - f);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        cell = n + g;
        centre = n + g + o;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
  crack = d2 - d1;
}
