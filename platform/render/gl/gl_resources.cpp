#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>

#include "platform/core/asset_cache.h"
#include "platform/render/gl/gl_renderer_impl.h"
#include "platform/render/gl/gl_shaders.h"
#include "platform/render/shader_library.h"
#include "platform/render/texture_builders.h"

namespace tr {

using namespace gldetail;

namespace {

GLuint compileStage(GLenum type, const std::string& src, std::string& log) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint linkProgram(const std::string& vs, const std::string& fs, bool retrievable,
                   std::string& log) {
  GLuint v = compileStage(GL_VERTEX_SHADER, vs, log);
  if (!v) return 0;
  GLuint f = compileStage(GL_FRAGMENT_SHADER, fs, log);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log = buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The smaller levels of a texture, each texel the mean of the 2 x 2 below it (an odd edge's last
// texel takes in its neighbours alone). Made here rather than by glGenerateMipmap: a software
// rasteriser compiles a blit shader for that at the first start, which cost most of it.
// `src` and `dst` are kept between uploads (a texture repainted in play).
void uploadMipmaps(int w, int h, const std::vector<uint8_t>& base, std::vector<uint8_t>& src,
                   std::vector<uint8_t>& dst) {
  src = base;
  for (int level = 1; w > 1 || h > 1; ++level) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    dst.assign(size_t(nw) * size_t(nh) * 4, 0);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int k = 0; k < 4; ++k) {
          auto at = [&](int xx, int yy) {
            return int(src[(size_t(yy) * size_t(w) + size_t(xx)) * 4 + size_t(k)]);
          };
          dst[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(k)] =
              uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
      }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst.data());
    src.swap(dst);
    w = nw;
    h = nh;
  }
}

}  // namespace

GlRenderer::Impl::Impl() : softDot(64, 64) {
  es = !glIsDesktop();
  prefix = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
  paintSoftDot(softDot, vec4(1), 0.15f);
  // A software rasteriser spends most of its frame shading pixels: light per vertex there.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string rendererName = name ? name : "";
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (rendererName.find(soft) != std::string::npos) lightShading = true;
  fallbackMaterial.setColor(vec4(0.8f, 0.8f, 0.82f, 1));

  const uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Particles: position 3, uv 2, colour 4.
  glGenVertexArrays(1, &dynVao);
  glGenBuffers(1, &dynVbo);
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  const GLsizei ps = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(5 * sizeof(float)));

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  const GLsizei us = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, outline)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, radius)));
  glBindVertexArray(0);
}

GlRenderer::Impl::~Impl() {
  for (GpuMesh& m : meshes)
    if (m.vao) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
    }
  if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
  if (shadowInstanceVbo) glDeleteBuffers(1, &shadowInstanceVbo);
  for (auto& [k, t] : textures) glDeleteTextures(1, &t.tex);
  for (auto& [k, p] : programs)
    if (p.id) glDeleteProgram(p.id);
  glDeleteTextures(1, &white);
  if (fontTex) glDeleteTextures(1, &fontTex);
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  glDeleteVertexArrays(1, &dynVao);
  glDeleteBuffers(1, &dynVbo);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteBuffers(1, &uiVbo);
}

// The renderer's messages go to standard error, not the game's log, so the trace of a windowed
// run stays that of a headless one.
void GlRenderer::Impl::warnOnce(const std::string& message) {
  if (warned.insert(message).second)
    std::fprintf(stderr, "throwrun: renderer: %s\n", message.c_str());
}

// The program for a kind of draw and a material's shader and keywords, compiled on first use.
Program* GlRenderer::Impl::program(Kind kind, const Material* material, const Program** built,
                                   bool large, bool shadowed, bool instanced) {
  const ShaderSource* effect = nullptr;
  if (material && (kind == Kind::Standard || kind == Kind::Ui)) {
    const std::string& name = material->shader;
    if (kind == Kind::Standard) {
      if (name == "unlit") kind = Kind::Unlit;
      else if (name != "standard")
        warnOnce("no mesh shader \"" + name + "\"; drawn as \"standard\"");
    } else if (name != "ui") {
      effect = ShaderLibrary::find(name);
      if (effect) kind = Kind::Effect;
      else warnOnce("no UI shader \"" + name + "\"; drawn as \"ui\"");
    }
  }
  // Built into kept strings: this runs for every mesh every frame, and only a program not made
  // yet needs copies of them.
  std::string& key = programKey_;
  std::string& defines = programDefines_;
  key = std::to_string(int(kind));
  defines.clear();
  if (effect)
    key.append("|").append(effect->name).append("#").append(std::to_string(effect->version));
  if (material && kind != Kind::Text && kind != Kind::Particle && kind != Kind::Shadow) {
    for (const std::string& k : material->keywords()) {
      if (effect && !effect->keywords.empty() &&
          std::find(effect->keywords.begin(), effect->keywords.end(), k) == effect->keywords.end())
        continue;
      bool identifier = !k.empty() && !std::isdigit(static_cast<unsigned char>(k[0])) &&
                        std::all_of(k.begin(), k.end(), [](char c) {
                          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                        });
      if (!identifier) continue;  // a keyword no shader can test
      key.append("|").append(k);
      defines.append("#define ").append(k).append(" 1\n");
    }
  }
  if (kind == Kind::Standard && lightShading) {
    // Variants of the lighter path; their names cannot clash with keywords (no '~' in those).
    key += "|~light";
    defines += "#define LIGHT_SHADING 1\n";
    if (material && !material->mainTexture()) {
      key += "|~notex";
      defines += "#define NO_MAIN_TEX 1\n";
    }
    if (large) {  // a highlight across faces metres wide must be found per pixel
      key += "|~large";
      defines += "#define PIXEL_SPECULAR 1\n";
    }
    if (!frameFog) {
      key += "|~nofog";
      defines += "#define NO_FOG 1\n";
    }
    if (!frameShadows || !shadowed) {  // no shadow map here: not even a branch on a uniform
      key += "|~noshadow";
      defines += "#define NO_SHADOWS 1\n";
    }
    if (material && material->getFloat("_Cull", 1) == 0) {
      key += "|~two";
      defines += "#define TWO_SIDED 1\n";
    }
  }
  if (instanced && (kind == Kind::Standard || kind == Kind::Unlit || kind == Kind::Shadow)) {
    key += "|~inst";
    defines += "#define INSTANCED 1\n";
  }
  auto it = programs.find(key);
  if (it != programs.end()) {
    if (built) *built = &it->second;
    if (it->second.id) return &it->second;
    // A shader that failed to build draws as its kind's default.
    return kind == Kind::Effect ? program(Kind::Ui, nullptr) : nullptr;
  }
  // Copies: compiling may build another program (the fallback), which reuses the kept strings.
  return buildProgram(kind, effect, std::string(key), std::string(defines), built);
}

Program* GlRenderer::Impl::buildProgram(Kind kind, const ShaderSource* effect, std::string key,
                                        const std::string& defines, const Program** built) {
  std::string vs, fs;
  const std::string head = prefix + defines;
  switch (kind) {
    case Kind::Standard:
      vs = head + glsl::kMeshVertex;
      fs = head + glsl::kFog + glsl::kStandardFragment;
      break;
    case Kind::Unlit:
      vs = head + glsl::kMeshVertex;
      fs = head + glsl::kFog + glsl::kUnlitFragment;
      break;
    case Kind::Ui:
      vs = head + glsl::kUiVertex;
      fs = head + glsl::kUiFragmentInputs + glsl::kUiFragmentBody;
      break;
    case Kind::Effect:
      vs = head + glsl::kUiVertex;
      fs = head + glsl::kUiFragmentInputs + "#line 1\n" + effect->fragment;
      break;
    case Kind::Text:
      vs = head + glsl::kUiVertex;
      fs = head + glsl::kTextFragment;
      break;
    case Kind::Particle:
      vs = head + glsl::kParticleVertex;
      fs = head + glsl::kParticleFragment;
      break;
    case Kind::Shadow:
      vs = head + glsl::kShadowVertex;
      fs = head + glsl::kShadowFragment;
      break;
  }
  std::string log;
  Program p;
  const std::string binaryKey = programBinaryKey(vs, fs);
  p.id = loadProgramBinary(binaryKey);
  if (!p.id) {
    p.id = linkProgram(vs, fs, !binaryKey.empty(), log);
    if (p.id) storeProgramBinary(binaryKey, p.id);
  }
  if (!p.id)
    warnOnce("shader " + (effect ? "\"" + effect->name + "\"" : std::to_string(int(kind))) +
             " did not build: " + log);
  p.log = log;
  Program& stored = programs.emplace(key, std::move(p)).first->second;
  if (built) *built = &stored;
  stored.model = stored.loc("uModel");
  stored.normalMatrix = stored.loc("uNormalMatrix");
  FrameLocations& f = stored.frame;
  f.viewProj = stored.loc("uViewProj");
  f.shadowMatrix = stored.loc("uShadowMatrix");
  f.cameraPos = stored.loc("uCameraPos");
  f.lightDir = stored.loc("uLightDir");
  f.lightColor = stored.loc("uLightColor");
  f.ambient = stored.loc("uAmbient");
  f.fogColor = stored.loc("uFogColor");
  f.fogRange = stored.loc("uFogRange");
  f.shadowMap = stored.loc("uShadowMap");
  f.shadowOn = stored.loc("uShadowOn");
  f.shadowStrength = stored.loc("uShadowStrength");
  f.shadowTexel = stored.loc("uShadowTexel");
  f.color = stored.loc("_Color");
  f.glossiness = stored.loc("_Glossiness");
  f.mainTexST = stored.loc("_MainTex_ST");
  f.mainTex = stored.loc("_MainTex");
  if (stored.id) return &stored;
  return kind == Kind::Effect ? program(Kind::Ui, nullptr) : nullptr;
}

Program* GlRenderer::Impl::meshProgram(Material& material, bool large, bool shadowed) {
  const uint32_t path = (lightShading ? 1u : 0u) | (frameFog ? 2u : 0u) | (frameShadows ? 4u : 0u);
  const uint32_t slot = material.id().index;
  if (slot >= materialPrograms.size())
    materialPrograms.resize(std::max<size_t>(slot + 1, materialPrograms.size() * 2));
  MaterialPrograms& c = materialPrograms[slot];
  if (c.id != material.id() || c.version != material.version() || c.path != path ||
      c.shader != material.shader) {
    c.id = material.id();
    c.version = material.version();
    c.path = path;
    c.shader = material.shader;
    std::fill(std::begin(c.made), std::end(c.made), false);
  }
  const int v = (large ? 1 : 0) | (shadowed ? 2 : 0);
  if (!c.made[v]) {
    c.variants[v] = program(Kind::Standard, &material, nullptr, large, shadowed, true);
    c.made[v] = true;
  }
  return c.variants[v];
}

// Linked programs kept in the cache folder where the driver hands them out (GLES 3.0 and
// desktop GL 4.1 can; WebGL cannot). The key names the driver and both sources in full, so a new
// driver or shader never loads an old binary; one the driver refuses is linked anew.
std::string GlRenderer::Impl::programBinaryKey(const std::string& vs, const std::string& fs) {
  if (!cache || !cache->enabled()) return {};
  if (binaryFormats < 0) {
    binaryFormats = 0;
    if (glHasProgramBinaries()) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
  }
  if (binaryFormats <= 0) return {};
  auto str = [](GLenum e) {
    const auto* v = reinterpret_cast<const char*>(glGetString(e));
    return std::string(v ? v : "");
  };
  return "program\n" + str(GL_VENDOR) + "\n" + str(GL_RENDERER) + "\n" + str(GL_VERSION) + "\n" +
         vs + "\n" + fs;
}

GLuint GlRenderer::Impl::loadProgramBinary(const std::string& key) {
  if (key.empty()) return 0;
  auto bytes = cache->read(key);
  if (!bytes) return 0;
  ByteReader r(*bytes);
  uint32_t format = 0;
  if (!r.u32(format) || r.left() == 0) return 0;
  GLuint p = glCreateProgram();
  glProgramBinary(p, GLenum(format), bytes->data() + sizeof format, GLsizei(r.left()));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  glDeleteProgram(p);
  return 0;
}

void GlRenderer::Impl::storeProgramBinary(const std::string& key, GLuint p) {
  if (key.empty()) return;
  GLint length = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<uint8_t> binary(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(p, length, &got, &format, binary.data());
  if (got <= 0) return;
  ByteWriter out;
  out.u32(uint32_t(format));
  out.raw(binary.data(), size_t(got));
  cache->write(key, out.bytes);
}

// Binds the texture (white when there is none) to the active unit, uploading it when it changed.
GLuint GlRenderer::Impl::texture(const Texture* t) {
  if (!t || t->width() <= 0 || t->height() <= 0) {
    glBindTexture(GL_TEXTURE_2D, white);
    return white;
  }
  GpuTexture& g = textures[keyOf(t->id())];
  if (!g.tex) {
    g.id = t->id();
    glGenTextures(1, &g.tex);
  }
  glBindTexture(GL_TEXTURE_2D, g.tex);
  if (g.version != t->version()) {
    g.version = t->version();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
    const bool linear = t->filter == Texture::Filter::Linear;
    if (linear) uploadMipmaps(t->width(), t->height(), t->pixels(), mipSrc_, mipDst_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  return g.tex;
}

// Interleaved position, normal, UV and colour, with defaults where the mesh has none.
GlRenderer::Impl::GpuMesh& GlRenderer::Impl::mesh(Mesh& m) {
  const uint32_t slot = m.id().index;
  if (slot >= meshes.size()) meshes.resize(std::max<size_t>(slot + 1, meshes.size() * 2));
  GpuMesh& g = meshes[slot];
  if (g.id != m.id()) {  // a slot another mesh had: its GL objects are reused
    g.id = m.id();
    g.version = 0;
  }
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4}, offsets[4] = {0, 3, 6, 8};
    for (GLuint a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(size_t(offsets[a]) * sizeof(float)));
    }
  }
  if (g.version != m.version()) {
    g.version = m.version();
    const auto& v = m.vertices();
    std::vector<float>& data = meshData_;  // kept: meshes dented in play upload again
    data.resize(v.size() * 12);
    for (size_t i = 0; i < v.size(); ++i) {
      float* d = &data[i * 12];
      vec3 n = i < m.normals().size() ? m.normals()[i] : kUp;
      vec2 uv = i < m.uvs().size() ? m.uvs()[i] : vec2(0);
      vec4 c = i < m.colors().size() ? m.colors()[i] : vec4(1);
      const float values[12] = {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z,
                                uv.x,   uv.y,   c.r,    c.g, c.b, c.a};
      std::copy(values, values + 12, d);
    }
    // Indices past the vertices would read outside the buffer: drop those triangles.
    std::vector<uint32_t>& idx = meshIndices_;
    idx.clear();
    idx.reserve(m.indices().size());
    const auto& src = m.indices();
    for (size_t t = 0; t + 2 < src.size(); t += 3)
      if (src[t] < v.size() && src[t + 1] < v.size() && src[t + 2] < v.size())
        idx.insert(idx.end(), {src[t], src[t + 1], src[t + 2]});
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    g.count = GLsizei(idx.size());
  }
  return g;
}

// Entries, uploads and GL objects for every texture and mesh the engine's store and the scene
// hold, made when a scene loads (or either makes more) rather than at their first draw in play.
// The renderer's very first frame uploads only what it draws (texture() and mesh() upload on
// use), so a start's first picture waits for nothing else; the rest follows at the next frame,
// before any play.
void GlRenderer::Impl::prepare(Engine& engine, Scene& scene) {
  if (frames == 1) return;
  const size_t held = engine.assets().size() + scene.assets().size();
  if (&scene == preparedScene_ && held == preparedAssets_) return;
  preparedScene_ = &scene;
  preparedAssets_ = held;
  glActiveTexture(GL_TEXTURE0);
  texture(&softDot);
  for (const Assets* assets : {&engine.assets(), &scene.assets()}) {
    assets->forEach<Texture>([&](Texture& t) { texture(&t); });
    assets->forEach<Mesh>([&](Mesh& m) {
      if (!m.indices().empty()) mesh(m);
    });
  }
  glBindVertexArray(0);
}

// GL objects of assets that no longer exist.
void GlRenderer::Impl::sweep() {
  for (GpuMesh& g : meshes) {
    if (!g.vao || ObjectRegistry::find(g.id)) continue;
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
    g = GpuMesh{};
  }
  std::erase_if(textures, [](auto& kv) {
    if (ObjectRegistry::find(kv.second.id)) return false;
    glDeleteTextures(1, &kv.second.tex);
    return true;
  });
}

// A material's properties into the uniforms of the same names; unset common ones get defaults
// so one material's values never leak into the next.
void GlRenderer::Impl::applyMaterial(Program& p, const Material& m, const Texture* mainOverride) {
  if (GLint l = p.frame.color; l >= 0) glUniform4f(l, 1, 1, 1, 1);
  if (GLint l = p.frame.glossiness; l >= 0) glUniform1f(l, 0.2f);
  if (GLint l = p.frame.mainTexST; l >= 0) glUniform4f(l, 1, 1, 0, 0);
  for (const auto& [name, v] : m.floats())
    if (GLint l = p.loc(name); l >= 0) glUniform1f(l, v);
  for (const auto& [name, c] : m.colors())
    if (GLint l = p.loc(name); l >= 0) glUniform4f(l, c.r, c.g, c.b, c.a);
  int unit = kFirstPropertyUnit;
  for (const auto& [name, ref] : m.textures()) {
    if (name == "_MainTex") continue;
    GLint l = p.loc(name);
    if (l < 0 || unit >= kShadowUnit) continue;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    texture(ref.get());
    glUniform1i(l, unit++);
  }
  glActiveTexture(GL_TEXTURE0);
  const Texture* main = mainOverride ? mainOverride : m.mainTexture().get();
  texture(main);
  if (GLint l = p.frame.mainTex; l >= 0) glUniform1i(l, 0);
}

void GlRenderer::Impl::ensureShadowMap(int size) {
  size = std::clamp(size, 64, 4096);
  if (shadowTex && size == shadowSize) return;
  if (!shadowTex) {
    glGenTextures(1, &shadowTex);
    glGenFramebuffers(1, &shadowFbo);
  }
  shadowSize = size;
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

}  // namespace tr
