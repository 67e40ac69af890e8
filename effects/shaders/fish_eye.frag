uniform float FishEyeUV_Size_1;
uniform float Effect_Fade;
void main() {
  vec2 p = vUV - 0.5;
  float r = length(p) * 2.0;
  vec2 uv = 0.5 + p * mix(1.0, r, clamp(FishEyeUV_Size_1 * 2.0, 0.0, 1.0));
  fxOut(mix(fxSample(vUV), fxSampleClamped(uv), Effect_Fade));
}
