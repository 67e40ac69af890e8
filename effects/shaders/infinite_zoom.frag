uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Zoom_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosX_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosY_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Intensity_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Speed_1;
void main() {
  vec2 centre = vec2(0.5) + vec2(AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosX_1,
                                 AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosY_1);
  float zoom = AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Zoom_1;
  float t = fract(_Time * AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Speed_1 * 0.25);
  // Two copies a zoom step apart, cross-faded, so the zoom never runs out.
  float s = exp2(-t * max(zoom, 0.05));
  vec4 closer = fxSample(fract(centre + (vUV - centre) * s));
  vec4 further = fxSample(fract(centre + (vUV - centre) * s * exp2(max(zoom, 0.05))));
  vec4 zoomed = mix(closer, further, t);
  float amount = clamp(AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Intensity_1, 0.0, 1.0);
  fxOut(mix(fxSample(vUV), zoomed, amount));
}
