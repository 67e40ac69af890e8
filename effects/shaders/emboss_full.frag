uniform float _EmbossFull_Angle_1;
uniform float _EmbossFull_Distance_1;
uniform float _EmbossFull_Intensity_1;
uniform float _EmbossFull_grayfade_1;
uniform float _EmbossFull_original_1;
void main() {
  vec4 c = fxSample(vUV);
  float a = _EmbossFull_Angle_1 * FX_TAU;
  vec2 d = vec2(cos(a), sin(a)) * _EmbossFull_Distance_1 * fxTexel();
  float e = dot(fxSampleEdge(vUV + d).rgb - fxSampleEdge(vUV - d).rgb, FX_LUMA);
  vec3 relief = vec3(0.5 + e * _EmbossFull_Intensity_1);
  vec3 rgb = c.rgb * _EmbossFull_original_1 + (relief - 0.5) * 2.0;
  // GrayFade over its whole range: 0 the coloured relief, 2 the grey one, negative values push
  // away from grey (more colour).
  rgb = mix(rgb, relief, _EmbossFull_grayfade_1 * 0.5);
  fxOut(vec4(clamp(rgb, 0.0, 1.0), c.a));
}
