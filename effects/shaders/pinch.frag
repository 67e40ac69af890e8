uniform float PinchUV_Size_1;
uniform float Effect_Fade;
void main() {
  vec2 p = vUV - 0.5;
  float r = max(length(p) * 2.0, 0.001);
  vec2 uv = 0.5 + p * pow(r, -PinchUV_Size_1 * 0.5);
  fxOut(mix(fxSample(vUV), fxSampleClamped(uv), Effect_Fade));
}
