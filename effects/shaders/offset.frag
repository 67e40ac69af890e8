uniform float OffsetUV_X_1;
uniform float OffsetUV_Y_1;
uniform float OffsetUV_ZoomX_1;
uniform float OffsetUV_ZoomY_1;
uniform float _LerpUV_Fade_1;
void main() {
  vec2 zoom = vec2(OffsetUV_ZoomX_1, OffsetUV_ZoomY_1);
  vec2 uv = fract(vUV * zoom + vec2(OffsetUV_X_1, OffsetUV_Y_1));
  fxOut(mix(fxSample(vUV), fxSampleZoomed(uv, zoom), _LerpUV_Fade_1));
}
