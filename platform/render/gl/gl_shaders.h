/*
 * Holds GLSL text that buildProgram joins behind one shared head of version line and defines, so
 * both stages of a program see the same switches. kMeshVertex feeds the standard and unlit
 * fragments, and kUiVertex feeds sprites, effects and text. kFog has to come before the fragment
 * that uses it, since it declares uCameraPos, uFogColor and uFogRange for them. Outputs and inputs
 * must agree under each define: with LIGHT_SHADING the mesh vertex stage drops vWorld and vColor,
 * which the unlit fragment reads, so program() sets it for standard draws alone. Attribute
 * locations must match the vertex arrays, and uniform names the strings looked up after linking.
 */
#pragma once
// GLSL of the renderer's own shaders, written once for desktop GL 3.3 and GLES 3.0: the renderer
// prepends the #version line, default precisions and a #define per enabled keyword.

namespace tr::glsl {

// Meshes: world position, normal, UV (scaled and offset by _MainTex_ST), vertex colour, and the
// position in the shadow map (whose projection is orthographic: no divide by w).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef INSTANCED
layout(location = 4) in mat4 iModel;
layout(location = 8) in mat3 iNormalMatrix;
#define uModel iModel
#define uNormalMatrix iNormalMatrix
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#endif
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 _MainTex_ST;
out vec3 vNormal;
out vec2 vUV;
out vec3 vShadow;
#ifdef LIGHT_SHADING
// The lighter path lights each vertex (the same terms as the per-pixel path, split so the
// shadow still darkens per pixel) and hands on as few values as it can: a software rasteriser
// pays for each one at every pixel.
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uFogRange;
uniform float _Glossiness;
uniform vec4 _Color;
out vec3 vEye;       // from the camera (large meshes: distance fog and highlight per pixel)
out float vFog;      // the fog's ramp, unclamped: across a small mesh distance is near linear
out vec4 vAmbient;   // rgb: lit by the sky, times the colours (untextured: _Color too); a: alpha
out vec3 vDirect;    // by the sun, before its shadow (untextured: _Color, and the highlight)
out vec3 vSpecular;  // textured: the highlight
#ifdef TWO_SIDED
out vec4 vAmbientBack;
out vec3 vDirectBack;
out vec3 vSpecularBack;
#endif
void lightVertex(vec3 n, vec3 eye, out vec4 ambient, out vec3 direct, out vec3 specular) {
  float ndl = max(dot(n, uLightDir), 0.0);
  vec3 h = normalize(uLightDir - normalize(eye));
  float shininess = mix(8.0, 128.0, clamp(_Glossiness, 0.0, 1.0));
  float s = pow(max(dot(n, h), 0.0), shininess) * _Glossiness * 0.5;
  ambient = vec4(aColor.rgb * uAmbient * (0.8 + 0.2 * n.y), aColor.a);
  direct = aColor.rgb * uLightColor * ndl;
#ifdef PIXEL_SPECULAR
  specular = vec3(0.0);
#else
  specular = uLightColor * s * ndl;
#endif
#ifdef NO_MAIN_TEX
  ambient *= _Color;
  direct = direct * _Color.rgb + specular;
#endif
}
#else
out vec3 vWorld;
out vec4 vColor;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMatrix * aNormal;
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  vShadow = (uShadowMatrix * world).xyz;
  gl_Position = uViewProj * world;
#ifdef LIGHT_SHADING
  vec3 eye = world.xyz - uCameraPos;
  vEye = eye;
  vFog = (length(eye) - uFogRange.x) / (uFogRange.y - uFogRange.x);
  vec3 n = normalize(vNormal);
  lightVertex(n, eye, vAmbient, vDirect, vSpecular);
#ifdef TWO_SIDED
  lightVertex(-n, eye, vAmbientBack, vDirectBack, vSpecularBack);
#endif
#else
  vWorld = world.xyz;
  vColor = aColor;
#endif
}
)";

// Shared by the lit and unlit shaders: distance fog towards the sky colour.
inline constexpr const char* kFog = R"(
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;  // start, end; end <= start: no fog
vec3 fogRamp(vec3 c, float t) {
  float f = clamp(t, 0.0, 1.0);
  return mix(c, uFogColor.rgb, f * (2.0 - f));
}
vec3 applyFog(vec3 c, vec3 world) {
  if (uFogRange.y <= uFogRange.x) return c;
  return fogRamp(c, (length(world - uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x));
}
)";

// "standard": a directional light with a hemisphere ambient, Blinn-Phong specular scaled by
// _Glossiness, shadows from a filtered shadow map, fog. LIGHT_SHADING (software rasterisers)
// lights per vertex and takes two shadow taps (none under NO_SHADOWS, no fog under NO_FOG);
// NO_MAIN_TEX skips the white texture's lookup and TWO_SIDED lights the back faces of a
// double-sided material; PIXEL_SPECULAR keeps the highlight and the fog distance of large meshes
// per pixel.
inline constexpr const char* kStandardFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec3 vShadow;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Glossiness;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
out vec4 fragColor;

#ifdef LIGHT_SHADING
in vec3 vEye;
in float vFog;
in vec4 vAmbient;
in vec3 vDirect;
in vec3 vSpecular;
#ifdef TWO_SIDED
in vec4 vAmbientBack;
in vec3 vDirectBack;
in vec3 vSpecularBack;
#endif
// Two filtered taps of the shadow map instead of four, and no branches: outside the map the edge
// fade is whole, and past its far side the depth test is passed.
float lightShadowFactor() {
#ifdef NO_SHADOWS
  return 1.0;
#else
  vec3 p = vShadow;
  vec2 d = vec2(0.75, -0.75) * uShadowTexel;
  float s = 0.5 * (texture(uShadowMap, vec3(p.xy + d, p.z)) + texture(uShadowMap, vec3(p.xy - d, p.z)));
  s = max(s, step(1.0, p.z));
  vec2 e = abs(p.xy * 2.0 - 1.0);
  float edge = smoothstep(0.8, 1.0, max(e.x, e.y));
  return 1.0 - uShadowStrength * (1.0 - s) * (1.0 - edge);
#endif
}

void main() {
  vec4 ambient = vAmbient;
  vec3 direct = vDirect, specular = vSpecular;
#ifdef TWO_SIDED
  if (!gl_FrontFacing) {
    ambient = vAmbientBack;
    direct = vDirectBack;
    specular = vSpecularBack;
  }
#endif
  float lit = lightShadowFactor();
#ifdef PIXEL_SPECULAR
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 h = normalize(uLightDir - normalize(vEye));
  float shininess = mix(8.0, 128.0, clamp(_Glossiness, 0.0, 1.0));
  specular = uLightColor * (pow(max(dot(n, h), 0.0), shininess) * _Glossiness * 0.5 *
                            max(dot(n, uLightDir), 0.0));
#ifdef NO_MAIN_TEX
  direct += specular;
#endif
#endif
#ifdef NO_MAIN_TEX
  vec3 c = ambient.rgb + direct * lit;
  float alpha = ambient.a;
#else
  vec4 base = texture(_MainTex, vUV) * _Color;
  vec3 c = base.rgb * (ambient.rgb + direct * lit) + specular * lit;
  float alpha = base.a * ambient.a;
#endif
#ifndef NO_FOG
#ifdef PIXEL_SPECULAR
  c = fogRamp(c, (length(vEye) - uFogRange.x) / (uFogRange.y - uFogRange.x));
#else
  c = fogRamp(c, vFog);
#endif
#endif
  fragColor = vec4(c, alpha);
}
#else
in vec3 vWorld;
in vec4 vColor;

float shadowFactor() {
  if (uShadowOn < 0.5) return 1.0;
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float s = 0.0;
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, -0.75) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.75, -0.75) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, 0.75) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.75, 0.75) * uShadowTexel, p.z));
  s *= 0.25;
  // Fade out towards the edge of the covered area so its border never shows.
  vec2 e = abs(p.xy * 2.0 - 1.0);
  float edge = smoothstep(0.8, 1.0, max(e.x, e.y));
  return mix(mix(1.0 - uShadowStrength, 1.0, s), 1.0, edge);
}

void main() {
  vec4 base = texture(_MainTex, vUV) * _Color * vColor;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uLightDir), 0.0);
  float lit = shadowFactor();
  vec3 v = normalize(uCameraPos - vWorld);
  vec3 h = normalize(uLightDir + v);
  float shininess = mix(8.0, 128.0, clamp(_Glossiness, 0.0, 1.0));
  float specular = pow(max(dot(n, h), 0.0), shininess) * _Glossiness * 0.5;
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 c = base.rgb * (ambient + uLightColor * ndl * lit) + uLightColor * specular * lit * ndl;
  fragColor = vec4(applyFog(c, vWorld), base.a);
}
#endif
)";

// "unlit": texture times colours, fogged.
inline constexpr const char* kUnlitFragment = R"(
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  vec4 base = texture(_MainTex, vUV) * _Color * vColor;
  fragColor = vec4(applyFog(base.rgb, vWorld), base.a);
}
)";

// Projects mesh positions for the depth pass, reading only location 0 of the 12-float mesh vertex;
// the normal, UV and colour stay unused. Under INSTANCED the attribute itself is called uModel, so
// main needs no second form, and the mat4 fills locations 4 to 7, one per column, just as iModel
// does in kMeshVertex. Both shaders must place a vertex alike, because the lit pass compares
// vShadow.z with the depth stored here. Clip depth runs from -1 to 1 but is stored as 0 to 1 under
// GL's default depth range, so a z of 0 here must meet a vShadow.z of 0.5 there.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
#ifdef INSTANCED
layout(location = 4) in mat4 uModel;
#else
uniform mat4 uModel;
#endif
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The colour goes nowhere: ensureShadowMap attaches only a depth texture and sets the draw buffer
// to GL_NONE, so the rasteriser's own depth is the whole result. The stage is still given because
// linkProgram compiles and attaches a fragment shader for every kind. With no texture read and no
// discard, a texel of alpha 0 casts the same shadow as one of alpha 1. Cut-out shadows would need
// the UV passed on from kShadowVertex and the material's texture bound; program() also leaves
// material keywords out of this kind, so a keyword could not switch such a path on.
inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Billboards, already in world space.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Texture times vertex colour, with no lighting or fog, so a particle keeps its colour at any
// distance. The product is not premultiplied, unlike kTextFragment's: texel alpha 0.5 and vertex
// alpha 0.5 give 0.25, while the rgb is not scaled by that 0.25, and the blend function has to
// suit this. Any tint must already be in the vertex colour, since no _Color uniform is declared.
// With the 1 x 1 white texture bound the result is vColor alone. The two inputs must keep the
// names and types kParticleVertex writes, or the program does not link.
inline constexpr const char* kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * vColor; }
)";

// UI in screen pixels (origin bottom left); text also carries an outline colour and radius.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in float aRadius;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vOutline;
out float vRadius;
void main() {
  vUV = aUV;
  vColor = aColor;
  vOutline = aOutline;
  vRadius = aRadius;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// What an effect shader's body is given (see ShaderLibrary).
inline constexpr const char* kUiFragmentInputs = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform float _Time;
uniform vec4 _ScreenParams;
out vec4 fragColor;
)";

// "ui": sprite times tint.
inline constexpr const char* kUiFragmentBody = R"(
void main() { fragColor = texture(_MainTex, vUV) * vColor; }
)";

// Text from the single-channel glyph atlas, with an outline sampled around each texel; the
// result is premultiplied.
inline constexpr const char* kTextFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in float vRadius;
uniform sampler2D uAtlas;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
  float a = texture(uAtlas, vUV).r;
  float o = 0.0;
  if (vRadius > 0.0 && vOutline.a > 0.0) {
    // Eight taps around the texel: enough for outlines up to three texels wide.
    vec2 r = vRadius * uTexel, q = r * 0.7071;
    o = max(o, texture(uAtlas, vUV + vec2(r.x, 0.0)).r);
    o = max(o, texture(uAtlas, vUV - vec2(r.x, 0.0)).r);
    o = max(o, texture(uAtlas, vUV + vec2(0.0, r.y)).r);
    o = max(o, texture(uAtlas, vUV - vec2(0.0, r.y)).r);
    o = max(o, texture(uAtlas, vUV + q).r);
    o = max(o, texture(uAtlas, vUV - q).r);
    o = max(o, texture(uAtlas, vUV + vec2(q.x, -q.y)).r);
    o = max(o, texture(uAtlas, vUV + vec2(-q.x, q.y)).r);
  }
  float fa = a * vColor.a;
  float oa = o * vOutline.a * (1.0 - fa);
  fragColor = vec4(vColor.rgb * fa + vOutline.rgb * oa, fa + oa);
}
)";

}  // namespace tr::glsl
