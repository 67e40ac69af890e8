uniform float Glass_Size;
uniform float Glass_Seed;
uniform float Glass_Displacement;
uniform float Glass_Rotation;
uniform float Effect_Fading;
void main() {
  // Shards of about ten pixels at the least: where more are asked for than the image has room for
  // on screen, the count thins out smoothly, so a small image still reads as broken glass rather
  // than grain, and Size still acts over its whole range.
  float pixelsAcross = 1.0 / max(max(fwidth(vUV).x, fwidth(vUV).y), 1e-5);
  float asked = max(Glass_Size, 1.0);
  float size = asked / (1.0 + asked * 8.0 / pixelsAcross);
  vec2 p = vUV * size;
  vec2 cell, centre;
  float border;
  fxCells(p, Glass_Seed, cell, centre, border);
  vec2 h = fxHash2(cell + Glass_Seed * 3.1) - 0.5;
  vec2 local = vUV - centre / size;
  vec2 uv = centre / size + fxRotate(local, Glass_Rotation * h.x * 0.6);
  uv += h * Glass_Displacement * 0.2;
  vec4 shard = fxSampleClamped(uv);
  // Each shard is a flat pane tilted its own way: a little lighter or darker, and on about a third
  // of them a thin sharp glint across.
  float across = dot(local * size, normalize(h + vec2(1e-4)));
  float glint = smoothstep(0.02, 0.0, abs(across - 0.25)) * step(0.2, h.y) * 0.35;
  shard.rgb = shard.rgb * (0.92 + 0.16 * h.y + 0.08 * across) + glint;
  // The crack: a bright line of even width with a faint shadow beside it.
  float line = fxCrackLine(border, p, 1.5);
  float rim = fxCrackLine(border, p, 3.5) - line;
  shard.rgb = mix(shard.rgb, shard.rgb * 0.6, rim * 0.4);
  shard.rgb = mix(shard.rgb, vec3(1.0), line * 0.85);
  fxOut(mix(fxSample(vUV), vec4(clamp(shard.rgb, 0.0, 1.0), shard.a), Effect_Fading));
}
