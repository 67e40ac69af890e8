uniform float KaleidoscopeUV_PosX_1;
uniform float KaleidoscopeUV_PosY_1;
uniform float KaleidoscopeUV_Number_1;
uniform float Effect_Fade;
void main() {
  vec2 centre = vec2(KaleidoscopeUV_PosX_1, KaleidoscopeUV_PosY_1);
  vec2 p = vUV - centre;
  float wedge = FX_TAU / (2.0 * floor(max(KaleidoscopeUV_Number_1, 0.0)) + 2.0);
  // atan(0, 0) is undefined: the very centre takes angle 0.
  float r = length(p);
  float a = r > 1e-6 ? mod(atan(p.y, p.x), wedge) : 0.0;
  a = abs(a - wedge * 0.5);
  vec2 uv = centre + r * vec2(cos(a), sin(a));
  fxOut(mix(fxSample(vUV), fxSample(fract(uv)), Effect_Fade));
}
