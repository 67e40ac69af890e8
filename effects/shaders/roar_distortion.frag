uniform float PosX;
uniform float PosY;
uniform float Size;
uniform float LineSize;
uniform float Speed;
uniform float Roar_Intensity;
void main() {
  vec2 p = vUV - vec2(PosX, PosY);
  float r = length(p);
  float wave = sin(r * LineSize * FX_TAU * 4.0 - _Time * Speed * FX_TAU);
  float falloff = 1.0 - smoothstep(0.0, max(Size, 0.001) * 0.7, r);
  vec2 dir = r > 0.0001 ? p / r : vec2(0.0);
  fxOut(fxSampleClamped(vUV + dir * wave * Roar_Intensity * falloff));
}
