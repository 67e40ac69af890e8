uniform float AnimatedMouvementUV_X_1;
uniform float AnimatedMouvementUV_Y_1;
uniform float AnimatedMouvementUV_Speed_1;
uniform float _LerpUV_Fade_1;
void main() {
  vec2 dir = vec2(AnimatedMouvementUV_X_1, AnimatedMouvementUV_Y_1);
  vec2 uv = fract(vUV + dir * _Time * AnimatedMouvementUV_Speed_1);
  fxOut(mix(fxSample(vUV), fxSample(uv), _LerpUV_Fade_1));
}
