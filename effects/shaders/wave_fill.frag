// The wave fill: the image shows up to a wavy level along the fill direction, with an edge band
// just under the level. The two drivers differ only in the edge (a colour or a texture).
uniform vec4 _Color;
uniform float _Height;
uniform float _Speed;
uniform float _Range;
uniform float _FillAmount;
uniform float _Lerp;
uniform float _EdgeWidth;
uniform float _EdgePower;
void main() {
#if defined(_DIR_BOTTOM)
  vec2 axes = vec2(1.0 - vUV.y, vUV.x);
#elif defined(_DIR_LEFT)
  vec2 axes = vec2(1.0 - vUV.x, vUV.y);
#elif defined(_DIR_RIGHT)
  vec2 axes = vec2(vUV.x, vUV.y);
#else
  vec2 axes = vec2(vUV.y, vUV.x);
#endif
  float level = _FillAmount + sin(axes.y * _Range + _Time * _Speed) * _Height;
  float soft = max(_Lerp, 0.0001);
  float fill = 1.0 - smoothstep(level - soft, level + soft, axes.x);
  float depth = (level - axes.x) / max(_EdgeWidth * 0.1, 0.0001);
  float band = pow(clamp(1.0 - depth, 0.0, 1.0), max(_EdgePower, 0.0001));
  vec4 c = fxSample(vUV) * _Color;
  vec4 edge = waveEdge(vec2(axes.y, clamp(depth, 0.0, 1.0)));
  c.rgb = mix(c.rgb, edge.rgb, band * edge.a);
  c.a *= fill;
  fxOut(c);
}
