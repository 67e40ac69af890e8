uniform float _ThresholdSmooth_Value_1;
uniform float _ThresholdSmooth_Smooth_1;
void main() {
  vec4 c = fxSample(vUV);
  float half_ = max(_ThresholdSmooth_Smooth_1 * 0.5, 0.0001);
  float v = smoothstep(_ThresholdSmooth_Value_1 - half_, _ThresholdSmooth_Value_1 + half_,
                       dot(c.rgb, FX_LUMA));
  fxOut(vec4(vec3(v), c.a));
}
