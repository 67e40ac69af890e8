uniform float AnimatedOffsetUV_X_1;
uniform float AnimatedOffsetUV_Y_1;
uniform float AnimatedOffsetUV_ZoomX_1;
uniform float AnimatedOffsetUV_ZoomY_1;
uniform float AnimatedOffsetUV_Speed_1;
uniform float _LerpUV_Fade_1;
void main() {
  vec2 zoom = vec2(AnimatedOffsetUV_ZoomX_1, AnimatedOffsetUV_ZoomY_1);
  vec2 dir = vec2(AnimatedOffsetUV_X_1, AnimatedOffsetUV_Y_1);
  vec2 uv = fract(vUV * zoom + dir * _Time * AnimatedOffsetUV_Speed_1);
  fxOut(mix(fxSample(vUV), fxSampleZoomed(uv, zoom), _LerpUV_Fade_1));
}
