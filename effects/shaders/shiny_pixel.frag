uniform float Pixel_Size;
uniform float Displacement_Value;
void main() {
  float size = max(Pixel_Size, 1.0);
  vec2 cell = floor(vUV * size);
  vec4 c = fxSample((cell + 0.5) / size);
  float glint = pow(max(sin(_Time * 3.0 + fxHash(cell) * FX_TAU), 0.0), 12.0);
  c.rgb += glint * Displacement_Value * 3.0;
  fxOut(vec4(clamp(c.rgb, 0.0, 1.0), c.a));
}
