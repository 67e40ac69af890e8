uniform float PixelUV_Size_1;
uniform float _Jpeg_Compression_1;
void main() {
  float size = max(PixelUV_Size_1, 1.0);
  vec2 block = (floor(vUV * size) + 0.5) / size;
  vec4 detail = fxSample(vUV);
  vec4 flat_ = fxSample(block);
  vec4 c = mix(detail, flat_, _Jpeg_Compression_1);
  float levels = mix(32.0, 4.0, _Jpeg_Compression_1);
  c.rgb = floor(c.rgb * levels + 0.5) / levels;
  // Ringing along the block edges, as heavy compression leaves it.
  vec2 f = fract(vUV * size);
  float edge = max(abs(f.x - 0.5), abs(f.y - 0.5)) * 2.0;
  c.rgb += (fxHash(block) - 0.5) * 0.15 * _Jpeg_Compression_1 * smoothstep(0.7, 1.0, edge);
  fxOut(c);
}
