#include "effects/effect_shaders.h"

#include <vector>

namespace tr {

namespace {

// Helpers every effect may use. Written to the common subset of GLSL 3.30 core and ES 3.00:
// float literals everywhere, no implicit int-to-float conversions.
constexpr std::string_view kCommon = R"(
const float FX_TAU = 6.28318530718;
const vec3 FX_LUMA = vec3(0.299, 0.587, 0.114);

float fxHash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
vec2 fxHash2(vec2 p) {
  float h = fxHash(p);
  return vec2(h, fxHash(p + h + 17.17));
}
float fxNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(fxHash(i), fxHash(i + vec2(1.0, 0.0)), u.x),
             mix(fxHash(i + vec2(0.0, 1.0)), fxHash(i + vec2(1.0, 1.0)), u.x), u.y);
}
vec2 fxRotate(vec2 p, float radians) {
  float c = cos(radians);
  float s = sin(radians);
  return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
vec2 fxTexel() { return 1.0 / vec2(textureSize(_MainTex, 0)); }
vec4 fxSample(vec2 uv) { return texture(_MainTex, uv); }
// Transparent outside the image, so bent coordinates do not wrap round.
vec4 fxSampleClamped(vec2 uv) {
  vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
  return texture(_MainTex, clamp(uv, 0.0, 1.0)) * (inside.x * inside.y);
}
void fxOut(vec4 c) { fragColor = c * vColor; }

// Voronoi cells of a unit grid: the nearest feature point's cell, and the gap between the nearest
// two distances (small along the cracks between cells).
void fxCells(vec2 p, float seed, out vec2 cell, out vec2 centre, out float crack) {
  vec2 n = floor(p);
  vec2 f = fract(p);
  float d1 = 8.0;
  float d2 = 8.0;
  cell = n;
  centre = n + 0.5;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      vec2 g = vec2(float(i), float(j));
      vec2 o = fxHash2(n + g + seed * 13.7);
      float d = length(g + o - f);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        cell = n + g;
        centre = n + g + o;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
  crack = d2 - d1;
}
)";

constexpr std::string_view kAnimatedBurn = R"(
uniform float _AnimatedBurn_Offset;
uniform float _AnimatedBurn_Fade;
uniform float _AnimatedBurn_Speed;
void main() {
  vec4 c = fxSample(vUV);
  float pattern = 0.6 * fxNoise(vUV * 7.0) + 0.4 * fxNoise(vUV * 19.0);
  float front = fract(_Time * _AnimatedBurn_Speed * 0.2) * 1.2 - 0.1 + _AnimatedBurn_Offset;
  float d = pattern - front;
  float glow = 1.0 - smoothstep(0.0, 0.08, d);
  vec3 ember = mix(vec3(1.0, 0.85, 0.2), vec3(0.9, 0.2, 0.0), smoothstep(0.0, 0.08, d));
  vec4 burnt = vec4(mix(c.rgb, ember, glow), c.a * step(0.0, d));
  fxOut(mix(c, burnt, _AnimatedBurn_Fade));
}
)";

constexpr std::string_view kAnimatedMovement = R"(
uniform float AnimatedMouvementUV_X_1;
uniform float AnimatedMouvementUV_Y_1;
uniform float AnimatedMouvementUV_Speed_1;
uniform float _LerpUV_Fade_1;
void main() {
  vec2 dir = vec2(AnimatedMouvementUV_X_1, AnimatedMouvementUV_Y_1);
  vec2 uv = fract(vUV + dir * _Time * AnimatedMouvementUV_Speed_1);
  fxOut(mix(fxSample(vUV), fxSample(uv), _LerpUV_Fade_1));
}
)";

constexpr std::string_view kAnimatedOffset = R"(
uniform float AnimatedOffsetUV_X_1;
uniform float AnimatedOffsetUV_Y_1;
uniform float AnimatedOffsetUV_ZoomX_1;
uniform float AnimatedOffsetUV_ZoomY_1;
uniform float AnimatedOffsetUV_Speed_1;
uniform float _LerpUV_Fade_1;
void main() {
  vec2 zoom = vec2(AnimatedOffsetUV_ZoomX_1, AnimatedOffsetUV_ZoomY_1);
  vec2 dir = vec2(AnimatedOffsetUV_X_1, AnimatedOffsetUV_Y_1);
  vec2 uv = fract(vUV * zoom + dir * _Time * AnimatedOffsetUV_Speed_1);
  fxOut(mix(fxSample(vUV), fxSample(uv), _LerpUV_Fade_1));
}
)";

constexpr std::string_view kBreakingGlassFull = R"(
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
)";

constexpr std::string_view kBreakingGlass = R"(
uniform float Break_Size;
uniform float Break_Seed;
uniform float Break_Value;
void main() {
  vec2 cell, centre;
  float crack;
  fxCells(vUV * max(Break_Size, 1.0), Break_Seed, cell, centre, crack);
  vec2 h = fxHash2(cell + Break_Seed * 7.3) - 0.5;
  vec4 c = fxSampleClamped(vUV + h * Break_Value * 0.3);
  c.rgb = mix(c.rgb, vec3(1.0), (1.0 - smoothstep(0.0, 0.05, crack)) * 0.7);
  fxOut(c);
}
)";

constexpr std::string_view kBreakingMirror = R"(
uniform float Displacement_Value;
void main() {
  vec2 cell, centre;
  float crack;
  fxCells(vUV * 3.0, 1.0, cell, centre, crack);
  vec2 h = fxHash2(cell) - 0.5;
  vec4 c = fxSampleClamped(vUV + h * Displacement_Value);
  c.rgb *= 0.85 + 0.3 * fxHash(cell + 2.0);
  c.rgb = mix(c.rgb, vec3(0.05), 1.0 - smoothstep(0.0, 0.025, crack));
  fxOut(c);
}
)";

constexpr std::string_view kDoodleDraw = R"(
uniform float DoodleUV_Size_1;
uniform float DoodleUV_Frame_1;
uniform float _LerpUV_Fade_1;
void main() {
  float frame = floor(_Time * DoodleUV_Frame_1);
  vec2 p = vUV * DoodleUV_Size_1 + frame * vec2(1.7, 3.1);
  vec2 wobble = vec2(fxNoise(p), fxNoise(p + 5.2)) - 0.5;
  vec2 uv = vUV + wobble * DoodleUV_Size_1 * 0.004;
  fxOut(mix(fxSample(vUV), fxSampleClamped(uv), _LerpUV_Fade_1));
}
)";

constexpr std::string_view kEmbossFull = R"(
uniform float _EmbossFull_Angle_1;
uniform float _EmbossFull_Distance_1;
uniform float _EmbossFull_Intensity_1;
uniform float _EmbossFull_grayfade_1;
uniform float _EmbossFull_original_1;
void main() {
  vec4 c = fxSample(vUV);
  float a = _EmbossFull_Angle_1 * FX_TAU;
  vec2 d = vec2(cos(a), sin(a)) * _EmbossFull_Distance_1 * fxTexel();
  float e = dot(fxSample(vUV + d).rgb - fxSample(vUV - d).rgb, FX_LUMA);
  vec3 relief = vec3(0.5 + e * _EmbossFull_Intensity_1);
  vec3 rgb = c.rgb * _EmbossFull_original_1 + (relief - 0.5) * 2.0;
  rgb = mix(rgb, relief, clamp(_EmbossFull_grayfade_1, 0.0, 1.0) * 0.5);
  fxOut(vec4(clamp(rgb, 0.0, 1.0), c.a));
}
)";

constexpr std::string_view kFishEye = R"(
uniform float FishEyeUV_Size_1;
uniform float Effect_Fade;
void main() {
  vec2 p = vUV - 0.5;
  float r = length(p) * 2.0;
  vec2 uv = 0.5 + p * mix(1.0, r, clamp(FishEyeUV_Size_1 * 2.0, 0.0, 1.0));
  fxOut(mix(fxSample(vUV), fxSampleClamped(uv), Effect_Fade));
}
)";

constexpr std::string_view kInfiniteZoom = R"(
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
)";

constexpr std::string_view kInsideDistortion = R"(
uniform float Inside_Distance;
uniform float Inside_Rotation;
uniform float Inside_Fade;
void main() {
  vec2 p = vUV - 0.5;
  float r = length(p) * 2.0;
  float falloff = 1.0 - smoothstep(0.0, 1.0, r);
  vec2 q = fxRotate(p, Inside_Rotation * FX_TAU * falloff) * (1.0 - Inside_Distance * falloff);
  fxOut(mix(fxSample(vUV), fxSampleClamped(0.5 + q), Inside_Fade));
}
)";

constexpr std::string_view kJpegCompression = R"(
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
)";

constexpr std::string_view kKaleidoscope = R"(
uniform float KaleidoscopeUV_PosX_1;
uniform float KaleidoscopeUV_PosY_1;
uniform float KaleidoscopeUV_Number_1;
uniform float Effect_Fade;
void main() {
  vec2 centre = vec2(KaleidoscopeUV_PosX_1, KaleidoscopeUV_PosY_1);
  vec2 p = vUV - centre;
  float wedge = FX_TAU / (2.0 * floor(max(KaleidoscopeUV_Number_1, 0.0)) + 2.0);
  float a = mod(atan(p.y, p.x), wedge);
  a = abs(a - wedge * 0.5);
  vec2 uv = centre + length(p) * vec2(cos(a), sin(a));
  fxOut(mix(fxSample(vUV), fxSample(fract(uv)), Effect_Fade));
}
)";

constexpr std::string_view kMotionBlurFast = R"(
uniform float _MotionBlurFast_Angle_1;
uniform float _MotionBlurFast_Distance_1;
void main() {
  float a = _MotionBlurFast_Angle_1 * FX_TAU;
  vec2 step_ = vec2(cos(a), sin(a)) * _MotionBlurFast_Distance_1 * fxTexel();
  vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i) sum += fxSample(vUV + step_ * float(i));
  fxOut(sum / 9.0);
}
)";

// The noise blurs jitter each tap by a hash of the fragment, along one axis.
constexpr std::string_view kNoiseBlurHorizontal = R"(
uniform float Displacement_Value;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 8; ++i) {
    float n = fxHash(vUV * 517.0 + float(i) * 3.7) - 0.5;
    sum += fxSample(vUV + vec2(n * Displacement_Value * 0.25, 0.0));
  }
  fxOut(sum / 8.0);
}
)";

constexpr std::string_view kNoiseBlurVertical = R"(
uniform float Displacement_Value;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 8; ++i) {
    float n = fxHash(vUV * 517.0 + float(i) * 3.7) - 0.5;
    sum += fxSample(vUV + vec2(0.0, n * Displacement_Value * 0.25));
  }
  fxOut(sum / 8.0);
}
)";

constexpr std::string_view kOffset = R"(
uniform float OffsetUV_X_1;
uniform float OffsetUV_Y_1;
uniform float OffsetUV_ZoomX_1;
uniform float OffsetUV_ZoomY_1;
uniform float _LerpUV_Fade_1;
void main() {
  vec2 uv = fract(vUV * vec2(OffsetUV_ZoomX_1, OffsetUV_ZoomY_1) + vec2(OffsetUV_X_1, OffsetUV_Y_1));
  fxOut(mix(fxSample(vUV), fxSample(uv), _LerpUV_Fade_1));
}
)";

constexpr std::string_view kPinch = R"(
uniform float PinchUV_Size_1;
uniform float Effect_Fade;
void main() {
  vec2 p = vUV - 0.5;
  float r = max(length(p) * 2.0, 0.001);
  vec2 uv = 0.5 + p * pow(r, -PinchUV_Size_1 * 0.5);
  fxOut(mix(fxSample(vUV), fxSampleClamped(uv), Effect_Fade));
}
)";

constexpr std::string_view kPixelExplosion = R"(
uniform float Pixel_Size;
uniform float ExplosionValue;
void main() {
  float size = max(Pixel_Size, 1.0);
  vec2 cell = floor(vUV * size);
  vec2 f = fract(vUV * size);
  float h = fxHash(cell);
  // Each pixel leaves at its own moment, shrinking and drifting as it flies.
  float e = clamp(ExplosionValue * 1.5 - h * 0.5, 0.0, 1.0);
  float inside = step(max(abs(f.x - 0.5), abs(f.y - 0.5)), 0.5 * (1.0 - e));
  vec2 drift = (fxHash2(cell) - 0.5) * e * 0.5;
  vec4 c = fxSampleClamped((cell + 0.5) / size + drift);
  c.a *= inside * (1.0 - e * 0.5);
  fxOut(c);
}
)";

constexpr std::string_view kRoarDistortion = R"(
uniform float PosX;
uniform float PosY;
uniform float Size;
uniform float LineSize;
uniform float Speed;
uniform float Roar_Intensity;
void main() {
  vec2 p = vUV - vec2(PosX, PosY);
  float r = length(p);
  float wave = sin(r * LineSize * FX_TAU * 4.0 - _Time * Speed * FX_TAU);
  float falloff = 1.0 - smoothstep(0.0, max(Size, 0.001) * 0.7, r);
  vec2 dir = r > 0.0001 ? p / r : vec2(0.0);
  fxOut(fxSampleClamped(vUV + dir * wave * Roar_Intensity * falloff));
}
)";

constexpr std::string_view kShake = R"(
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
)";

constexpr std::string_view kSharpness = R"(
uniform float _Sharpness_Angle_1;
uniform float _Sharpness_Distance_1;
uniform float _Sharpness_Intensity_1;
uniform float _Sharpness_Fade_1;
uniform float _Sharpness_original_1;
void main() {
  vec4 c = fxSample(vUV);
  float a = _Sharpness_Angle_1 * FX_TAU;
  vec2 d = vec2(cos(a), sin(a)) * _Sharpness_Distance_1 * fxTexel();
  vec2 n = vec2(-d.y, d.x);
  vec4 blur = (fxSample(vUV + d) + fxSample(vUV - d) + fxSample(vUV + n) + fxSample(vUV - n)) * 0.25;
  vec3 sharp = c.rgb + (c.rgb - blur.rgb) * _Sharpness_Intensity_1 * 4.0;
  vec3 rgb = mix(c.rgb * _Sharpness_original_1, sharp, _Sharpness_Fade_1);
  fxOut(vec4(clamp(rgb, 0.0, 1.0), c.a));
}
)";

constexpr std::string_view kShinyPixel = R"(
uniform float Pixel_Size;
uniform float Displacement_Value;
void main() {
  float size = max(Pixel_Size, 1.0);
  vec2 cell = floor(vUV * size);
  vec4 c = fxSample((cell + 0.5) / size);
  float glint = pow(max(sin(_Time * 3.0 + fxHash(cell) * FX_TAU), 0.0), 12.0);
  c.rgb += glint * Displacement_Value * 3.0;
  fxOut(vec4(clamp(c.rgb, 0.0, 1.0), c.a));
}
)";

constexpr std::string_view kSymbiose = R"(
uniform float Symbiose_Distance;
uniform float Symbiose_Position;
uniform float Effect_Fading;
void main() {
  vec2 p = vUV * 4.0 + Symbiose_Position * 2.0 + _Time * 0.3;
  vec2 flow = vec2(fxNoise(p), fxNoise(p + 3.7)) - 0.5;
  fxOut(mix(fxSample(vUV), fxSampleClamped(vUV + flow * Symbiose_Distance), Effect_Fading));
}
)";

// As above, with the image's border pinned so the outline never moves.
constexpr std::string_view kSymbioseFix = R"(
uniform float Symbiose_Distance;
uniform float Symbiose_Position;
uniform float Effect_Fading;
void main() {
  vec2 p = vUV * 4.0 + Symbiose_Position * 2.0 + _Time * 0.3;
  vec2 flow = vec2(fxNoise(p), fxNoise(p + 3.7)) - 0.5;
  float pin = sin(3.14159265 * vUV.x) * sin(3.14159265 * vUV.y);
  fxOut(mix(fxSample(vUV), fxSample(vUV + flow * Symbiose_Distance * pin), Effect_Fading));
}
)";

constexpr std::string_view kThresholdSmooth = R"(
uniform float _ThresholdSmooth_Value_1;
uniform float _ThresholdSmooth_Smooth_1;
void main() {
  vec4 c = fxSample(vUV);
  float half_ = max(_ThresholdSmooth_Smooth_1 * 0.5, 0.0001);
  float v = smoothstep(_ThresholdSmooth_Value_1 - half_, _ThresholdSmooth_Value_1 + half_,
                       dot(c.rgb, FX_LUMA));
  fxOut(vec4(vec3(v), c.a));
}
)";

// The wave fill: the image shows up to a wavy level along the fill direction, with an edge band
// just under the level. The two drivers differ only in the edge (a colour or a texture).
constexpr std::string_view kWaveFill = R"(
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
)";

constexpr std::string_view kWaveEdgeColour = R"(
uniform vec4 _EdgeColor;
vec4 waveEdge(vec2 p) { return _EdgeColor; }
)";

constexpr std::string_view kWaveEdgeTexture = R"(
uniform sampler2D _EdgeColor;
vec4 waveEdge(vec2 p) { return texture(_EdgeColor, p); }
)";

std::string compose(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

std::vector<EffectShader> makeShaders() {
  auto plain = [](std::string_view name, std::string_view body) {
    return EffectShader{name, compose({kCommon, body}), false};
  };
  return {
      plain("AnimatedBurn_Custom", kAnimatedBurn),
      plain("AnimatedMovement_Custom", kAnimatedMovement),
      plain("AnimatedOffset_Custom", kAnimatedOffset),
      plain("BreakingGlassFull_Custom", kBreakingGlassFull),
      plain("BreakingGlass_Custom", kBreakingGlass),
      plain("BreakingMirror_Custom", kBreakingMirror),
      plain("DoodleDraw_Custom", kDoodleDraw),
      plain("EmbossFull_Custom", kEmbossFull),
      plain("FishEye_Custom", kFishEye),
      plain("InfiniteZoom_Custom", kInfiniteZoom),
      plain("InsideDistortion_Custom", kInsideDistortion),
      plain("JpegCompressionStyle_Custom", kJpegCompression),
      plain("Kaleidoscope_Custom", kKaleidoscope),
      plain("MotionBlurFast_Custom", kMotionBlurFast),
      plain("NoiseBlur_Horizontal_Custom", kNoiseBlurHorizontal),
      plain("NoiseBlur_Vertical_Custom", kNoiseBlurVertical),
      plain("Offset_Custom", kOffset),
      plain("Pinch_Custom", kPinch),
      plain("PixelExplosion_Custom", kPixelExplosion),
      plain("RoarDistortion_Custom", kRoarDistortion),
      plain("Shake_Custom", kShake),
      plain("Sharpness_Custom", kSharpness),
      plain("ShinyPixel_Custom", kShinyPixel),
      plain("SymbioseDistortion_Custom", kSymbiose),
      plain("SymbioseDistortionFix_Custom", kSymbioseFix),
      plain("ThresholdSmooth_Custom", kThresholdSmooth),
      {"UI_Wave1_Custom", compose({kCommon, kWaveEdgeColour, kWaveFill}), true},
      {"UI_Wave2_Custom", compose({kCommon, kWaveEdgeTexture, kWaveFill}), true},
  };
}

}  // namespace

std::span<const EffectShader> effectShaders() {
  static const std::vector<EffectShader> shaders = makeShaders();
  return shaders;
}

}  // namespace tr
