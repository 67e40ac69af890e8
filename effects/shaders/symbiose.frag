uniform float Symbiose_Distance;
uniform float Symbiose_Position;
uniform float Effect_Fading;
void main() {
  vec2 p = vUV * 4.0 + Symbiose_Position * 2.0 + _Time * 0.3;
  vec2 flow = vec2(fxNoise(p), fxNoise(p + 3.7)) - 0.5;
  fxOut(mix(fxSample(vUV), fxSampleClamped(vUV + flow * Symbiose_Distance), Effect_Fading));
}
