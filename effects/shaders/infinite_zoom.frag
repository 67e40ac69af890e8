uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Zoom_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosX_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosY_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Intensity_1;
uniform float AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Speed_1;
void main() {
  vec2 centre = vec2(0.5) + vec2(AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosX_1,
                                 AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosY_1);
  float intensity = AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Intensity_1;
  // Up to 1 the intensity blends the zoom in; above 1 it deepens each zoom step.
  float step_ = max(AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Zoom_1, 0.05) * max(intensity, 1.0);
  float t = fract(_Time * AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Speed_1 * 0.25);
  // Two copies a zoom step apart, cross-faded, so the zoom never runs out.
  float s = exp2(-t * step_);
  float s2 = s * exp2(step_);
  vec4 closer = fxSampleZoomed(fract(centre + (vUV - centre) * s), vec2(s));
  vec4 further = fxSampleZoomed(fract(centre + (vUV - centre) * s2), vec2(s2));
  vec4 zoomed = mix(closer, further, t);
  fxOut(mix(fxSample(vUV), zoomed, clamp(intensity, 0.0, 1.0)));
}
