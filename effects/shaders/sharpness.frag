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
  vec4 blur = (fxSample(vUV + d) + fxSample(vUV - d) + fxSample(vUV + n) + fxSample(vUV - n)) * 0.25;
  vec3 sharp = c.rgb + (c.rgb - blur.rgb) * _Sharpness_Intensity_1 * 4.0;
  vec3 rgb = mix(c.rgb * _Sharpness_original_1, sharp, _Sharpness_Fade_1);
  fxOut(vec4(clamp(rgb, 0.0, 1.0), c.a));
}
