// The noise blurs jitter each tap by a hash of the fragment, along one axis: FX_AXIS, defined
// before this body by the horizontal and the vertical shader. Taps stay inside the image and
// are averaged premultiplied.
uniform float Displacement_Value;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 8; ++i) {
    float n = fxHash(vUV * 517.0 + float(i) * 3.7) - 0.5;
    sum += fxPremultiply(fxSampleEdge(vUV + FX_AXIS * (n * Displacement_Value * 0.25)));
  }
  fxOut(fxUnpremultiply(sum / 8.0));
}
