uniform float _MotionBlurFast_Angle_1;
uniform float _MotionBlurFast_Distance_1;
void main() {
  // Taps along the full span (8 x Distance texels) a texel apart, so a long blur is a smear and
  // not a row of separate copies; past Distance 8 they spread to two texels at the most, which
  // filtering still smooths, to bound the cost at 65 taps. Averaged premultiplied.
  float a = _MotionBlurFast_Angle_1 * FX_TAU;
  vec2 dir = vec2(cos(a), sin(a)) * fxTexel();
  float span = 4.0 * abs(_MotionBlurFast_Distance_1);
  int taps = int(clamp(ceil(span), 4.0, 32.0));
  vec4 sum = vec4(0.0);
  for (int i = -taps; i <= taps; ++i)
    sum += fxPremultiply(fxSampleEdge(vUV + dir * (span * float(i) / float(taps))));
  fxOut(fxUnpremultiply(sum / float(2 * taps + 1)));
}
