uniform float Displacement_Value;
void main() {
  vec2 p = vUV * 3.0;
  vec2 cell, centre;
  float border;
  fxCells(p, 1.0, cell, centre, border);
  vec2 h = fxHash2(cell) - 0.5;
  vec4 c = fxSampleClamped(vUV + h * Displacement_Value);
  c.rgb *= 0.85 + 0.3 * fxHash(cell + 2.0);
  c.rgb = mix(c.rgb, vec3(0.05), fxCrackLine(border, p, 2.0));
  fxOut(c);
}
