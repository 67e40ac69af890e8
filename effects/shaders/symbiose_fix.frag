// As above, with the image's border pinned so the outline never moves.
uniform float Symbiose_Distance;
uniform float Symbiose_Position;
uniform float Effect_Fading;
void main() {
  vec2 p = vUV * 4.0 + Symbiose_Position * 2.0 + _Time * 0.3;
  vec2 flow = vec2(fxNoise(p), fxNoise(p + 3.7)) - 0.5;
  float pin = sin(3.14159265 * vUV.x) * sin(3.14159265 * vUV.y);
  fxOut(mix(fxSample(vUV), fxSample(vUV + flow * Symbiose_Distance * pin), Effect_Fading));
}
