uniform float Break_Size;
uniform float Break_Seed;
uniform float Break_Value;
void main() {
  vec2 p = vUV * max(Break_Size, 1.0);
  vec2 cell, centre;
  float border;
  fxCells(p, Break_Seed, cell, centre, border);
  vec2 h = fxHash2(cell + Break_Seed * 7.3) - 0.5;
  vec4 c = fxSampleClamped(vUV + h * Break_Value * 0.3);
  c.rgb = mix(c.rgb, vec3(1.0), fxCrackLine(border, p, 1.5) * 0.8);
  fxOut(c);
}
