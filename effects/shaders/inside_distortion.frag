uniform float Inside_Distance;
uniform float Inside_Rotation;
uniform float Inside_Fade;
void main() {
  vec2 p = vUV - 0.5;
  float r = length(p) * 2.0;
  float falloff = 1.0 - smoothstep(0.0, 1.0, r);
  vec2 q = fxRotate(p, Inside_Rotation * FX_TAU * falloff) * (1.0 - Inside_Distance * falloff);
  fxOut(mix(fxSample(vUV), fxSampleClamped(0.5 + q), Inside_Fade));
}
