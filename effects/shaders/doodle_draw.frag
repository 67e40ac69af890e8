uniform float DoodleUV_Size_1;
uniform float DoodleUV_Frame_1;
uniform float _LerpUV_Fade_1;
void main() {
  float frame = floor(_Time * DoodleUV_Frame_1);
  vec2 p = vUV * DoodleUV_Size_1 + frame * vec2(1.7, 3.1);
  vec2 wobble = vec2(fxNoise(p), fxNoise(p + 5.2)) - 0.5;
  vec2 uv = vUV + wobble * DoodleUV_Size_1 * 0.004;
  fxOut(mix(fxSample(vUV), fxSampleClamped(uv), _LerpUV_Fade_1));
}
