uniform float Pixel_Size;
uniform float ExplosionValue;
void main() {
  float size = max(Pixel_Size, 1.0);
  vec2 cell = floor(vUV * size);
  vec2 f = fract(vUV * size);
  float h = fxHash(cell);
  // Each pixel leaves at its own moment, shrinking and drifting as it flies.
  float e = clamp(ExplosionValue * 1.5 - h * 0.5, 0.0, 1.0);
  float inside = step(max(abs(f.x - 0.5), abs(f.y - 0.5)), 0.5 * (1.0 - e));
  vec2 drift = (fxHash2(cell) - 0.5) * e * 0.5;
  vec4 c = fxSampleClamped((cell + 0.5) / size + drift);
  c.a *= inside * (1.0 - e * 0.5);
  fxOut(c);
}
