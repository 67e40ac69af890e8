uniform float _AnimatedBurn_Offset;
uniform float _AnimatedBurn_Fade;
uniform float _AnimatedBurn_Speed;
void main() {
  vec4 c = fxSample(vUV);
  // The noise spread over 0..1, so the front finds something to burn from its first moment.
  float pattern = smoothstep(0.2, 0.8, 0.6 * fxNoise(vUV * 7.0) + 0.4 * fxNoise(vUV * 19.0));
  float front = fract(_Time * _AnimatedBurn_Speed * 0.2) * 1.1 + 0.03 + _AnimatedBurn_Offset;
  float d = pattern - front;
  float glow = 1.0 - smoothstep(0.0, 0.08, d);
  vec3 ember = mix(vec3(1.0, 0.85, 0.2), vec3(0.9, 0.2, 0.0), smoothstep(0.0, 0.08, d));
  vec4 burnt = vec4(mix(c.rgb, ember, glow), c.a * step(0.0, d));
  fxOut(mix(c, burnt, _AnimatedBurn_Fade));
}
