uniform float Break_Size;
uniform float Break_Seed;
uniform float Break_Value;
void main() {
  vec2 cell, centre;
  float crack;
  fxCells(vUV * max(Break_Size, 1.0), Break_Seed, cell, centre, crack);
  vec2 h = fxHash2(cell + Break_Seed * 7.3) - 0.5;
  vec4 c = fxSampleClamped(vUV + h * Break_Value * 0.3);
  c.rgb = mix(c.rgb, vec3(1.0), (1.0 - smoothstep(0.0, 0.05, crack)) * 0.7);
  fxOut(c);
}
