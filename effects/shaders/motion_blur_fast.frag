uniform float _MotionBlurFast_Angle_1;
uniform float _MotionBlurFast_Distance_1;
void main() {
  float a = _MotionBlurFast_Angle_1 * FX_TAU;
  vec2 step_ = vec2(cos(a), sin(a)) * _MotionBlurFast_Distance_1 * fxTexel();
  vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i) sum += fxSample(vUV + step_ * float(i));
  fxOut(sum / 9.0);
}
