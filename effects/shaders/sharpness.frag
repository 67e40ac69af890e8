uniform float _Sharpness_Angle_1;
uniform float _Sharpness_Distance_1;
uniform float _Sharpness_Intensity_1;
uniform float _Sharpness_Fade_1;
uniform float _Sharpness_original_1;
void main() {
  vec4 c = fxSample(vUV);
  float a = _Sharpness_Angle_1 * FX_TAU;
  vec2 d = vec2(cos(a), sin(a)) * _Sharpness_Distance_1 * fxTexel();
  vec2 n = vec2(-d.y, d.x);
  vec4 blur = fxUnpremultiply((fxPremultiply(fxSampleEdge(vUV + d)) + fxPremultiply(fxSampleEdge(vUV - d)) +
                               fxPremultiply(fxSampleEdge(vUV + n)) + fxPremultiply(fxSampleEdge(vUV - n))) * 0.25);
  // The picture weighted by Original, plus the detail (picture minus blur) weighted by Fade.
  vec3 detail = (c.rgb - blur.rgb) * _Sharpness_Intensity_1 * 4.0;
  vec3 rgb = c.rgb * _Sharpness_original_1 + detail * _Sharpness_Fade_1;
  fxOut(vec4(clamp(rgb, 0.0, 1.0), c.a));
}
