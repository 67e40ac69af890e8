uniform float Glass_Size;
uniform float Glass_Seed;
uniform float Glass_Displacement;
uniform float Glass_Rotation;
uniform float Effect_Fading;
void main() {
  vec2 cell, centre;
  float crack;
  float size = max(Glass_Size, 1.0);
  fxCells(vUV * size, Glass_Seed, cell, centre, crack);
  vec2 h = fxHash2(cell + Glass_Seed * 3.1) - 0.5;
  vec2 local = vUV - centre / size;
  vec2 uv = centre / size + fxRotate(local, Glass_Rotation * h.x * 0.6);
  uv += h * Glass_Displacement * 0.2;
  vec4 shard = fxSampleClamped(uv);
  float line = 1.0 - smoothstep(0.0, 0.06, crack);
  shard.rgb = mix(shard.rgb * (0.9 + 0.3 * h.y), vec3(1.0), line * 0.8);
  fxOut(mix(fxSample(vUV), shard, Effect_Fading));
}
