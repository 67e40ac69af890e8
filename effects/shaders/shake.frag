uniform float Offset_X;
uniform float Offset_Y;
uniform float Intensity_X;
uniform float Intensity_Y;
uniform float Speed;
void main() {
  float t = _Time * Speed * 60.0;
  vec2 shake = vec2(sin(t * 1.31) * Offset_X * Intensity_X, cos(t * 1.73) * Offset_Y * Intensity_Y);
  fxOut(fxSampleClamped(vUV + shake));
}
