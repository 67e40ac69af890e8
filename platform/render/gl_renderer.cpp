/*
 * Draws one frame of a scene through OpenGL: a shadow map, then meshes, then particles, then the
 * UI on top. Draw first gathers meshes into a sorted list of items, each paired with a compiled
 * program, and walks that list for the shadow pass and again for the colour pass. The UI takes two
 * steps: a walk over the canvases fills one vertex array and a list of batches, which are then
 * uploaded and drawn together. Programs, meshes and textures are built on first use and cached;
 * meshes and textures are uploaded again when their version number differs from the cached one.
 * Each pass sets the GL state it depends on, and the order matters because blended drawing needs
 * what lies behind it in the framebuffer already.
 */
#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/font_atlas.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/shader_library.h"
#include "platform/render/texture.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"

namespace tr {

namespace {

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Index in the high half, generation in the low half: index 3 with generation 2 gives (3 << 32) |
// 2. An asset that reuses a freed index under a new generation therefore gets its own cache entry
// and never picks up the GL objects of the old one.
uint64_t keyOf(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Texture units are shared out by number: 0 holds the main texture, kFirstPropertyUnit up to 6
// hold a material's other textures, and this one keeps the shadow map bound through the whole mesh
// pass. Moving it down leaves materials fewer units.
constexpr int kShadowUnit = 7;
constexpr int kFirstPropertyUnit = 1;
constexpr int kOpaqueQueueLimit = 2500;  // render queues from here on are blended

// The integer value opens the key in the program cache and stands for the shader in build
// warnings. Callers ask for Standard, Ui, Text, Particle or Shadow; Unlit and Effect are chosen
// inside program() from the material's shader name.
enum class Kind { Standard, Unlit, Ui, Effect, Text, Particle, Shadow };

// An id of 0 marks a build that failed. Such an entry stays in the cache, so the broken shader is
// not compiled again on the next draw.
struct Program {
  GLuint id = 0;
  GLint model = -1, normalMatrix = -1;  // set for every draw, so looked up once
  std::unordered_map<std::string, GLint> locations;
  // Misses are remembered as -1 too, so a uniform the shader lacks costs one GL query and not one
  // per draw. GL ignores a glUniform call on location -1, which is why many callers pass the
  // result straight on.
  GLint loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = id ? glGetUniformLocation(id, name.c_str()) : -1;
    locations.emplace(name, l);
    return l;
  }
};

// Returns 0 and fills `log` on failure, having deleted the shader. The log is cut at the buffer's
// size, and GL ends it with a null within that size.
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

GLuint linkProgram(const std::string& vs, const std::string& fs, std::string& log) {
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
  glLinkProgram(p);
  // A shader still attached is only marked for deletion here and goes away with the program, so
  // this is right after a good link and a failed one alike, and nobody has to keep the stage ids.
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

// Planes of the view frustum, for culling meshes by their bounding spheres.
struct Frustum {
  vec4 planes[6];
  // GLM stores columns, so the transpose makes t[i] the i-th row of the matrix. A point is inside
  // when -w <= x <= w in clip space, and likewise for y and z; rewritten as w + x >= 0 and w - x
  // >= 0, each half is one plane whose positive side faces inwards.
  explicit Frustum(const mat4& m) {
    mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Scaling by the normal's length makes the plane equation give a distance in world units,
    // which visible() needs to compare it with a radius. The lower bound avoids a division by zero
    // for a degenerate matrix.
    for (vec4& p : planes) p /= std::max(glm::length(vec3(p)), 1e-12f);
  }
  // Rejects a sphere only when it lies wholly behind one plane: at distance -2, radius 1 is culled
  // and radius 3 is kept. A sphere near a corner of the frustum can pass while being outside,
  // which costs a draw but never loses a visible mesh.
  bool visible(vec3 c, float r) const {
    for (const vec4& p : planes)
      if (glm::dot(vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// The vertex buffer holds these structs as they are, and the constructor points attributes 0 to 4
// at the fields by offset. A new or retyped field needs a matching change there. Images leave
// outline and radius at zero; text fills them.
struct UiVertex {
  vec2 pos, uv;
  vec4 color, outline;
  float radius;
};

}  // namespace

struct GlRenderer::Impl {
  struct GpuMesh {
    ObjectId id;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
  };
  struct GpuTexture {
    ObjectId id;
    uint64_t version = 0;
    GLuint tex = 0;
  };
  // One mesh renderer for this frame. The pointers are borrowed from the scene and the program
  // cache and are used only within the draw that gathered them.
  struct Item {
    Mesh* mesh;
    Material* material;
    Program* program;
    mat4 model;
    // Distance from the camera to the centre of the bounds, or -1 for a mesh outside the view that
    // is kept only to cast its shadow. The colour pass skips negative values.
    float distance;
    bool castShadows;
  };
  // A run of vertices in uiVerts that can go out in one draw call. Batches are drawn in list
  // order, which is what puts later elements on top.
  struct UiBatch {
    Program* program;
    const Material* material;  // effect materials feed their properties
    GLuint texture;
    bool text;
    GLint first, count;
  };

  bool es = false;
  // Goes in front of every shader source, because GLSL wants its #version line before anything
  // else.
  std::string prefix;
  // Items and UI batches hold pointers into this map while more programs may still be added. A
  // std::map never moves its nodes, so those pointers survive an insertion.
  std::map<std::string, Program> programs;
  std::set<std::string> warned;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  // A single white texel bound wherever a texture is absent. Sampling it gives 1 in each channel,
  // so a shader can multiply by its texture without a separate case.
  GLuint white = 0;
  Texture softDot;
  Material fallbackMaterial{"standard"};
  FontAtlas font;
  // Set at the first attempt to load the font, whether or not it worked, so a missing font is
  // looked for once and not for every text of every frame.
  bool fontTried = false;
  GLuint fontTex = 0;
  uint64_t fontVersion = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GLuint dynVao = 0, dynVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  std::vector<Item> items;
  std::vector<float> particleData;
  std::vector<const ParticleSystem::Particle*> sortedParticles;
  std::vector<UiVertex> uiVerts;
  std::vector<UiBatch> uiBatches;
  Stats stats;
  bool measureFinish = false;
  uint64_t frames = 0;

  Impl();
  ~Impl();
  void warnOnce(const std::string& message);
  Program* program(Kind kind, const Material* material);
  GLuint texture(const Texture* t);
  GpuMesh* mesh(Mesh& m);
  void sweep();
  void applyMaterial(Program& p, const Material& m, const Texture* mainOverride);
  void ensureShadowMap(int size);
  void draw(Engine& engine, int w, int h);
  void drawParticles(Scene& scene, const Camera& cam, const mat4& viewProj);
  void buildUi(Engine& engine, Scene& scene);
  void walkUi(GameObject& go, Engine& engine);
  void emitImage(const Image& img, const UIRect& rect);
  void emitText(const Text& text, const UIRect& rect);
  void pushBatch(Program* p, const Material* m, GLuint tex, bool text, size_t firstVertex);
  void quad(const vec2 corners[4], const vec2 uvs[4], vec4 color);
  void submitUi(Engine& engine, vec2 screen);
};

// Creates GL objects at once, so a GL context has to be current before the renderer is
// constructed.
GlRenderer::Impl::Impl() : softDot(64, 64) {
  es = !epoxy_is_desktop_gl();
  prefix = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
  paintSoftDot(softDot, vec4(1), 0.15f);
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
  // Nine floats make a stride of 36 bytes, with the UV at byte 12 and the colour at byte 20.
  // drawParticles() writes its floats in just this order. glVertexAttribPointer records the buffer
  // bound at the time of the call, so dynVbo has to be bound before it.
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
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, outline)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, radius)));
  glBindVertexArray(0);
}

// Needs the same context current as the constructor did. GL skips the name 0 in these delete
// calls, so an entry that was never fully set up does no harm.
GlRenderer::Impl::~Impl() {
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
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
  // The text itself is the key: a problem met on each frame prints once, while the same problem
  // with another shader name prints separately.
  if (warned.insert(message).second) std::fprintf(stderr, "throwrun: renderer: %s\n", message.c_str());
}

// The program for a kind of draw and a material's shader and keywords, compiled on first use.
Program* GlRenderer::Impl::program(Kind kind, const Material* material) {
  // The material's shader name counts only for Standard and Ui requests. A known name switches the
  // kind, and an unknown one leaves it alone after a warning, so the material is still drawn with
  // the default shader.
  const ShaderSource* effect = nullptr;
  if (material && (kind == Kind::Standard || kind == Kind::Ui)) {
    const std::string& name = material->shader;
    if (kind == Kind::Standard) {
      if (name == "unlit") kind = Kind::Unlit;
      else if (name != "standard") warnOnce("no mesh shader \"" + name + "\"; drawn as \"standard\"");
    } else if (name != "ui") {
      effect = ShaderLibrary::find(name);
      if (effect) kind = Kind::Effect;
      else warnOnce("no UI shader \"" + name + "\"; drawn as \"ui\"");
    }
  }
  // The key spells out whatever changes the source. A standard material with keyword FOG gives
  // "0|FOG"; version 2 of an effect named glow with the same keyword gives "3|glow#2|FOG". A new
  // effect version therefore misses the cache and is compiled afresh.
  std::string key = std::to_string(int(kind));
  std::string defines;
  if (effect) key += "|" + effect->name + "#" + std::to_string(effect->version);
  if (material && kind != Kind::Text && kind != Kind::Particle && kind != Kind::Shadow) {
    // An effect that declares its keywords takes no others, so materials that differ in an
    // undeclared keyword share one program. An empty declaration lets them all through.
    for (const std::string& k : material->keywords()) {
      if (effect && !effect->keywords.empty() &&
          std::find(effect->keywords.begin(), effect->keywords.end(), k) == effect->keywords.end())
        continue;
      // Each keyword is pasted into a #define line. Something like "A-B" or "2X" would make that
      // line invalid and fail the whole build, so it is left out of both the key and the source.
      bool identifier = !k.empty() && !std::isdigit(static_cast<unsigned char>(k[0])) &&
                        std::all_of(k.begin(), k.end(), [](char c) {
                          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                        });
      if (!identifier) continue;  // a keyword no shader can test
      key += "|" + k;
      defines += "#define " + k + " 1\n";
    }
  }
  auto it = programs.find(key);
  if (it != programs.end()) {
    if (it->second.id) return &it->second;
    // A shader that failed to build draws as its kind's default.
    return kind == Kind::Effect ? program(Kind::Ui, nullptr) : nullptr;
  }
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
      // The #line directive restarts the count at the effect's own text, so line numbers in a
      // build error fit the effect's source and not the joined one with its prefix and inputs.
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
  p.id = linkProgram(vs, fs, log);
  if (!p.id)
    warnOnce("shader " + (effect ? "\"" + effect->name + "\"" : std::to_string(int(kind))) +
             " did not build: " + log);
  // Stored even when the link failed, so the next request finds the failure in the cache. The two
  // locations looked up below are then -1.
  Program& stored = programs.emplace(key, std::move(p)).first->second;
  stored.model = stored.loc("uModel");
  stored.normalMatrix = stored.loc("uNormalMatrix");
  if (stored.id) return &stored;
  // The retry ends after one step: a Ui request without a material can never turn into an effect
  // again. For the other kinds the caller gets null and leaves the draw out.
  return kind == Kind::Effect ? program(Kind::Ui, nullptr) : nullptr;
}

// Binds the texture (white when there is none) to the active unit, uploading it when it changed.
GLuint GlRenderer::Impl::texture(const Texture* t) {
  // The caller has to select the texture unit first, since the binding goes to whichever one is
  // active. A texture without any pixels counts as absent.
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
  // Filter and wrap are applied along with the pixels, so a change to them shows at the next
  // upload. The mipmaps are made from the level just uploaded and have to come after it; nearest
  // filtering uses no mipmaps and skips them.
  if (g.version != t->version()) {
    g.version = t->version();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
    const bool linear = t->filter == Texture::Filter::Linear;
    if (linear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  return g.tex;
}

// Interleaved position, normal, UV and colour, with defaults where the mesh has none.
GlRenderer::Impl::GpuMesh* GlRenderer::Impl::mesh(Mesh& m) {
  // The map entry is created on first sight with a vertex array and two buffers, and its attribute
  // layout is set once. Later uploads replace the buffer contents and leave the layout as it is.
  GpuMesh& g = meshes[keyOf(m.id())];
  if (!g.vao) {
    g.id = m.id();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    // Twelve floats, 48 bytes a vertex. The offsets below count floats: position at 0, normal at
    // 3, UV at 6 and colour at 8. The `values` array that fills the buffer keeps the same order.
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
    std::vector<float> data(v.size() * 12);
    for (size_t i = 0; i < v.size(); ++i) {
      float* d = &data[i * 12];
      vec3 n = i < m.normals().size() ? m.normals()[i] : kUp;
      vec2 uv = i < m.uvs().size() ? m.uvs()[i] : vec2(0);
      vec4 c = i < m.colors().size() ? m.colors()[i] : vec4(1);
      const float values[12] = {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
      std::copy(values, values + 12, d);
    }
    // Indices past the vertices would read outside the buffer: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m.indices().size());
    const auto& src = m.indices();
    // Only whole triangles are taken: with 7 indices the loop ends after two triangles and ignores
    // the last index. In a mesh of 3 vertices, a triangle naming index 3 is skipped.
    for (size_t t = 0; t + 2 < src.size(); t += 3)
      if (src[t] < v.size() && src[t + 1] < v.size() && src[t + 2] < v.size())
        idx.insert(idx.end(), {src[t], src[t + 1], src[t + 2]});
    // The element buffer binding belongs to the vertex array, so binding the array brings the
    // right index buffer back. The GL_ARRAY_BUFFER binding does not, hence the separate call.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    // Counts the indices that were kept, not those of the mesh. It may be zero, in which case the
    // draw call emits nothing.
    g.count = GLsizei(idx.size());
  }
  return &g;
}

// GL objects of assets that no longer exist.
void GlRenderer::Impl::sweep() {
  // Looks up each cached id in the registry and frees the GL objects of those no longer found.
  // Draw calls this on every 60th frame, so an entry can outlive its asset by up to that many
  // frames.
  std::erase_if(meshes, [](auto& kv) {
    if (ObjectRegistry::find(kv.second.id)) return false;
    glDeleteVertexArrays(1, &kv.second.vao);
    glDeleteBuffers(1, &kv.second.vbo);
    glDeleteBuffers(1, &kv.second.ebo);
    return true;
  });
  std::erase_if(textures, [](auto& kv) {
    if (ObjectRegistry::find(kv.second.id)) return false;
    glDeleteTextures(1, &kv.second.tex);
    return true;
  });
}

// A material's properties into the uniforms of the same names; unset common ones get defaults
// so one material's values never leak into the next.
void GlRenderer::Impl::applyMaterial(Program& p, const Material& m, const Texture* mainOverride) {
  // glUniform writes to the program in use, so `p` has to be current here. The defaults come first
  // and the material's own values overwrite them afterwards; reversing that would wipe the
  // material's settings.
  if (GLint l = p.loc("_Color"); l >= 0) glUniform4f(l, 1, 1, 1, 1);
  if (GLint l = p.loc("_Glossiness"); l >= 0) glUniform1f(l, 0.2f);
  if (GLint l = p.loc("_MainTex_ST"); l >= 0) glUniform4f(l, 1, 1, 0, 0);
  for (const auto& [name, v] : m.floats())
    if (GLint l = p.loc(name); l >= 0) glUniform1f(l, v);
  for (const auto& [name, c] : m.colors())
    if (GLint l = p.loc(name); l >= 0) glUniform4f(l, c.r, c.g, c.b, c.a);
  // Other textures take units 1 to 6 in turn, and a unit is used up only when the shader has a
  // uniform of that name. Once unit 7 is reached the rest are skipped, because the shadow map is
  // bound there.
  int unit = kFirstPropertyUnit;
  for (const auto& [name, ref] : m.textures()) {
    if (name == "_MainTex") continue;
    GLint l = p.loc(name);
    if (l < 0 || unit >= kShadowUnit) continue;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    texture(ref.get());
    glUniform1i(l, unit++);
  }
  // Unit 0 is handled last and stays active on return. Later code that binds a texture without
  // choosing a unit relies on that.
  glActiveTexture(GL_TEXTURE0);
  const Texture* main = mainOverride ? mainOverride : m.mainTexture().get();
  texture(main);
  if (GLint l = p.loc("_MainTex"); l >= 0) glUniform1i(l, 0);
}

// Makes the depth texture, or reallocates it when the size changes; the same size again returns at
// once. The result is kept in shadowSize after clamping, so code that needs the real texel size
// has to read it there and not from the settings.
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
  // Comparison mode is what a sampler2DShadow in the shader needs: a lookup compares a reference
  // depth with the stored one, giving 1 where the reference is less or equal, instead of returning
  // the depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // The frame may be going to a framebuffer other than 0, so the current one is noted and bound
  // again once the attachment is in place.
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // This framebuffer has a depth attachment and no colour. Drawing and reading of colour are
  // turned off so that it does not count as incomplete for want of a colour buffer.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void GlRenderer::Impl::draw(Engine& engine, int w, int h) {
  const auto t0 = Clock::now();
  stats = {};
  if (++frames % 60 == 0) sweep();
  // Whatever framebuffer the caller has bound is the one drawn to. It is remembered because the
  // shadow pass binds its own in between.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  w = std::max(w, 1);
  h = std::max(h, 1);

  Scene* scene = engine.scene();
  Camera* cam = engine.mainCamera();
  vec4 clear = cam ? cam->clearColor : vec4(0, 0, 0, 1);
  double traverse = 0;

  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  glViewport(0, 0, w, h);
  // glClear obeys the write masks, so depth and colour writes have to be on before it or the old
  // contents would stay.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (scene && cam) {
    // --- Gather the visible mesh renderers.
    const auto g0 = Clock::now();
    const mat4 view = cam->viewMatrix(), proj = cam->projectionMatrix();
    const mat4 viewProj = proj * view;
    const Frustum frustum(viewProj);
    const vec3 camPos = cam->transform().position();
    items.clear();
    for (const auto& owned : scene->objects()) {
      GameObject* go = owned.get();
      if (!go || !go->activeInHierarchy()) continue;
      auto* renderer = go->getComponent<MeshRenderer>();
      if (!renderer || !renderer->enabled()) continue;
      auto* filter = go->getComponent<MeshFilter>();
      Mesh* m = filter ? filter->sharedMesh.get() : nullptr;
      if (!m || m->indices().empty()) continue;
      const mat4& model = go->transform().localToWorld();
      const Bounds& b = m->bounds();
      vec3 centre = vec3(model * vec4(b.center, 1));
      // The bounding sphere grows by the largest axis scale. Extents of (1, 2, 2) have length 3;
      // under a scale of (1, 1, 2) the radius becomes 6.
      float scale = std::max({glm::length(vec3(model[0])), glm::length(vec3(model[1])),
                              glm::length(vec3(model[2]))});
      float radius = glm::length(b.extents) * scale;
      // Meshes whose bounds were never computed are always drawn.
      bool hasBounds = b.extents != vec3(0);
      Material* mat = renderer->material.get();
      if (!mat) mat = &fallbackMaterial;
      bool visible = !hasBounds || frustum.visible(centre, radius);
      // A mesh outside the view can still throw a shadow into it, so it is dropped only if it
      // casts none.
      if (!visible && !renderer->castShadows) continue;
      items.push_back({m, mat, nullptr, model, visible ? glm::length(centre - camPos) : -1.f,
                       renderer->castShadows});
    }
    traverse += msBetween(g0, Clock::now());

    // Programs are resolved after the gathering has been timed, so compiling a shader does not
    // count as traversal. Items left without a program are removed, and the passes below can use
    // the pointer unchecked.
    for (Item& it : items) it.program = program(Kind::Standard, it.material);
    std::erase_if(items, [](const Item& it) { return it.program == nullptr; });
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      // Opaque items come before blended ones, then lower queues before higher. The queue outranks
      // distance: a blended item in queue 3000 is drawn before one in 3100 even if it is nearer.
      // Opaque items of one queue are grouped by program, material and mesh, which saves state
      // changes in the colour pass.
      bool ta = a.material->renderQueue >= kOpaqueQueueLimit, tb = b.material->renderQueue >= kOpaqueQueueLimit;
      if (ta != tb) return tb;
      if (a.material->renderQueue != b.material->renderQueue)
        return a.material->renderQueue < b.material->renderQueue;
      if (ta) return a.distance > b.distance;  // blended: back to front
      if (a.program != b.program) return a.program < b.program;
      if (a.material != b.material) return a.material->id().index < b.material->id().index;
      return a.mesh->id().index < b.mesh->id().index;
    });

    // --- Light and look.
    RenderSettings* settings = scene->findSystem<RenderSettings>();
    RenderSettings defaults(*scene);
    if (!settings) settings = &defaults;
    // The first active, enabled directional light in scene order is the one used, and others have
    // no effect. Without one, the fixed direction and colours below apply and shadows are off.
    DirectionalLight* light = nullptr;
    for (const auto& owned : scene->objects())
      if (owned && owned->activeInHierarchy())
        if (auto* l = owned->getComponent<DirectionalLight>(); l && l->enabled()) {
          light = l;
          break;
        }
    vec3 towardLight = glm::normalize(vec3(-0.4f, 0.85f, -0.35f));
    vec3 lightColor(1, 0.97f, 0.9f), ambient(0.35f, 0.38f, 0.45f);
    if (light) {
      towardLight = -glm::normalize(light->transform().forward());
      lightColor = light->color * light->intensity;
      ambient = light->ambient;
    }
    // A fog colour with zero alpha means none was chosen, and the clear colour stands in so that
    // distant meshes fade into the background.
    vec4 fogColor = settings->fogColor.a > 0 ? settings->fogColor : clear;

    // --- Shadow map from the light, covering the ground ahead of the camera.
    const bool shadows = settings->shadows && light;
    // Called even with shadows off, at the smallest size. The mesh programs still have a shadow
    // sampler that wants a depth texture, and 1 / shadowSize must not divide by zero.
    ensureShadowMap(shadows ? settings->shadowMapSize : 64);
    mat4 shadowMatrix(0);
    if (shadows) {
      // With a shadow distance of 100 the square has a half-width of 60 and its centre lies 45
      // ahead of the camera. Under a light from straight above and a level view it reaches from 15
      // behind the camera to 105 in front.
      const float range = std::max(settings->shadowDistance, 1.f);
      const float radius = range * 0.6f;
      vec3 fwd = cam->transform().forward();
      vec3 centre = camPos + fwd * (range * 0.45f);
      // lookAt needs an up vector that is not parallel to the view direction. A light almost
      // straight overhead would break that with kUp, so kForward takes over.
      vec3 up = std::fabs(towardLight.y) > 0.99f ? kForward : kUp;
      mat4 lightView = glm::lookAtLH(vec3(0), -towardLight, up);
      // Snap the centre to whole texels so the shadows do not shimmer as the camera moves.
      vec3 ls = vec3(lightView * vec4(centre, 1));
      // A half-width of 60 on a map of 1200 texels gives texels of 0.1, and a centre at x = 3.47
      // moves to 3.4. The clamped shadowSize has to be used, or the steps would not match the
      // texels really drawn.
      float texel = 2 * radius / float(shadowSize);
      ls.x = std::floor(ls.x / texel) * texel;
      ls.y = std::floor(ls.y / texel) * texel;
      // The depth range runs four half-widths to either side of the centre, so tall or distant
      // casters between the light and the covered ground still land in the map.
      const float depth = radius * 4;
      mat4 lightProj = glm::orthoLH_NO(ls.x - radius, ls.x + radius, ls.y - radius, ls.y + radius,
                                       ls.z - depth, ls.z + depth);
      mat4 lightViewProj = lightProj * lightView;
      // Clip coordinates run from -1 to 1, while texture coordinates and stored depth run from 0
      // to 1. The scale is applied first, then the shift: -1 becomes 0 and 1 becomes 1.
      mat4 bias = glm::translate(mat4(1), vec3(0.5f)) * glm::scale(mat4(1), vec3(0.5f));
      shadowMatrix = bias * lightViewProj;

      Program* sp = program(Kind::Shadow, nullptr);
      if (sp) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light. Without it, rounding would make
        // lit surfaces shadow themselves in stripes.
        glPolygonOffset(2.f, 4.f);
        glUseProgram(sp->id);
        glUniformMatrix4fv(sp->loc("uViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
        const Frustum lightFrustum(lightViewProj);
        for (const Item& it : items) {
          // Blended materials cast no shadow, since the map can store only a full blocker and not
          // a partial one.
          if (!it.castShadows || it.material->renderQueue >= kOpaqueQueueLimit) continue;
          const Bounds& b = it.mesh->bounds();
          if (b.extents != vec3(0) &&
              !lightFrustum.visible(vec3(it.model * vec4(b.center, 1)),
                                    glm::length(b.extents) * glm::length(vec3(it.model[0])) * 2))
            continue;
          GpuMesh* gm = mesh(*it.mesh);
          glUniformMatrix4fv(sp->model, 1, GL_FALSE, &it.model[0][0]);
          glBindVertexArray(gm->vao);
          glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
          ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
        glViewport(0, 0, w, h);
      }
    }

    // --- Meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // front faces are clockwise as seen
    glCullFace(GL_BACK);
    // Binds the shadow map once for all meshes, then returns to unit 0, where the mesh pass does
    // its texture work. applyMaterial() stays clear of this unit.
    glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    // These track what GL was last told, so state is sent only on a change. The null program makes
    // the first item set blending, program and material whatever was left over from before.
    Program* current = nullptr;
    const Material* currentMaterial = nullptr;
    uint64_t currentMaterialVersion = 0;
    bool blending = false, frontFlipped = false;
    for (const Item& it : items) {
      if (it.distance < 0) continue;  // a shadow caster out of view
      const bool blended = it.material->renderQueue >= kOpaqueQueueLimit;
      if (blended != blending || current == nullptr) {
        blending = blended;
        if (blended) {
          glEnable(GL_BLEND);
          // The separate alpha factors keep an opaque target opaque: with source alpha 0.5 over 1,
          // the result is 0.5 + 1 * 0.5 = 1. Using the colour factors for alpha too would give
          // 0.75.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          // Blended surfaces are still tested against the opaque depth but do not write their own,
          // so one of them cannot hide another drawn after it.
          glDepthMask(GL_FALSE);
        } else {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        }
      }
      Program& p = *it.program;
      if (&p != current) {
        current = &p;
        // Uniform values belong to a program, so after a switch the material has to be sent again
        // even if it is the same one.
        currentMaterial = nullptr;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(p.loc("uShadowMatrix"), 1, GL_FALSE, &shadowMatrix[0][0]);
        glUniform3fv(p.loc("uCameraPos"), 1, &camPos[0]);
        glUniform3fv(p.loc("uLightDir"), 1, &towardLight[0]);
        glUniform3fv(p.loc("uLightColor"), 1, &lightColor[0]);
        glUniform3fv(p.loc("uAmbient"), 1, &ambient[0]);
        glUniform4fv(p.loc("uFogColor"), 1, &fogColor[0]);
        glUniform2f(p.loc("uFogRange"), settings->fog ? settings->fogStart : 0.f,
                    settings->fog ? settings->fogEnd : 0.f);
        glUniform1i(p.loc("uShadowMap"), kShadowUnit);
        glUniform1f(p.loc("uShadowOn"), shadows ? 1.f : 0.f);
        glUniform1f(p.loc("uShadowStrength"), settings->shadowStrength);
        glUniform2f(p.loc("uShadowTexel"), 1.f / float(shadowSize), 1.f / float(shadowSize));
      }
      if (it.material != currentMaterial || it.material->version() != currentMaterialVersion) {
        currentMaterial = it.material;
        currentMaterialVersion = it.material->version();
        applyMaterial(p, *it.material, nullptr);
        // "_Cull" 0 draws both sides (leaves, flags, single planes seen from below).
        if (it.material->getFloat("_Cull", 1) == 0) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
      }
      // A negative determinant means the model matrix mirrors the mesh, as a scale of (-1, 1, 1)
      // does. That reverses the winding on screen, so the front face is swapped or culling would
      // remove the outside.
      const bool mirrored = glm::determinant(glm::mat3(it.model)) < 0;
      if (mirrored != frontFlipped) {
        frontFlipped = mirrored;
        glFrontFace(mirrored ? GL_CCW : GL_CW);
      }
      // Normals go through the inverse transpose to stay perpendicular under uneven scale. With a
      // scale of (2, 1, 1) a normal's x is halved while positions double.
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix4fv(p.model, 1, GL_FALSE, &it.model[0][0]);
      glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
      GpuMesh* gm = mesh(*it.mesh);
      glBindVertexArray(gm->vao);
      glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
      ++stats.meshesDrawn;
      stats.triangles += gm->count / 3;
    }
    // The last mesh may have been a mirrored one, so the usual winding is put back.
    glFrontFace(GL_CW);
    drawParticles(*scene, *cam, viewProj);
  }

  // --- UI, last.
  if (scene) {
    // The UI needs no camera, so it is built and drawn whenever there is a scene. Building counts
    // as traversal, submitting does not.
    const auto u0 = Clock::now();
    buildUi(engine, *scene);
    traverse += msBetween(u0, Clock::now());
    submitUi(engine, engine.screenSize());
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(GL_TRUE);
  const auto t1 = Clock::now();
  stats.traverseMs = traverse;
  // Whatever was not traversal counts as submission: 5 ms in total with 2 ms of traversal leaves 3
  // ms. This is CPU time, because GL may still be working when the calls return. The optional
  // glFinish below waits for it and measures the rest.
  stats.submitMs = msBetween(t0, t1) - traverse;
  if (measureFinish) {
    glFinish();
    stats.finishMs = msBetween(t1, Clock::now());
  }
}

void GlRenderer::Impl::drawParticles(Scene& scene, const Camera& cam, const mat4& viewProj) {
  auto* registry = scene.findSystem<ParticleSystemRegistry>();
  if (!registry) return;
  // Quads are spread along the camera's own right and up axes, so each particle faces the view
  // however the camera is turned.
  const vec3 right = cam.transform().right(), up = cam.transform().up();
  Program* p = program(Kind::Particle, nullptr);
  if (!p) return;
  // Blended ones first, additive glow on top.
  std::vector<ParticleSystem*> order;
  for (const auto& r : registry->systems())
    if (ParticleSystem* ps = r.get(); ps && ps->isActiveAndEnabled() && !ps->particles().empty())
      order.push_back(ps);
  if (order.empty()) return;
  std::stable_sort(order.begin(), order.end(),
                   [](ParticleSystem* a, ParticleSystem* b) { return !a->additive && b->additive; });
  glUseProgram(p->id);
  glUniformMatrix4fv(p->loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(p->loc("_MainTex"), 0);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(dynVao);
  // Binding the vertex array does not bind its vertex buffer for uploads, and the glBufferData
  // below writes to whatever is bound here.
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  for (ParticleSystem* ps : order) {
    particleData.clear();
    const mat4 toWorld = ps->worldSpace ? mat4(1) : ps->transform().localToWorld();
    // Blended particles far to near, so nearer ones cover farther ones; additive ones need no order.
    sortedParticles.clear();
    for (const auto& part : ps->particles()) sortedParticles.push_back(&part);
    if (!ps->additive) {
      // The order goes by depth along the view direction, not by straight distance. Positions are
      // taken to world space first, since a system's particles may be stored in local space.
      const vec3 eye = cam.transform().position(), ahead = cam.transform().forward();
      std::stable_sort(sortedParticles.begin(), sortedParticles.end(), [&](auto* a, auto* b) {
        return glm::dot(vec3(toWorld * vec4(a->position, 1)) - eye, ahead) >
               glm::dot(vec3(toWorld * vec4(b->position, 1)) - eye, ahead);
      });
    }
    for (const ParticleSystem::Particle* pp : sortedParticles) {
      const ParticleSystem::Particle& part = *pp;
      vec3 c = vec3(toWorld * vec4(part.position, 1));
      float s = ps->sizeAt(part) * 0.5f;
      vec4 col = ps->colorAt(part);
      if (s <= 0 || col.a <= 0) continue;
      const vec3 corner[4] = {c - right * s - up * s, c - right * s + up * s, c + right * s + up * s,
                              c + right * s - up * s};
      const vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      // Two triangles share the diagonal from corner 0 to corner 2. Each particle adds 6 vertices
      // of 9 floats, 54 in all, which is why the counts below divide by 9 for vertices and then by
      // 3 for triangles.
      for (int k : {0, 1, 2, 0, 2, 3})
        particleData.insert(particleData.end(), {corner[k].x, corner[k].y, corner[k].z, uv[k].x,
                                                 uv[k].y, col.r, col.g, col.b, col.a});
    }
    if (particleData.empty()) continue;
    // Additive particles add their colour, weighted by alpha, to what is there. The alpha factors
    // zero and one leave the target's alpha untouched.
    if (ps->additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    texture(ps->texture ? ps->texture.get() : &softDot);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData.size() * sizeof(float)), particleData.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleData.size() / 9));
    ++stats.drawCalls;
    stats.triangles += int(particleData.size() / 9 / 3);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- UI

void GlRenderer::Impl::buildUi(Engine& engine, Scene& scene) {
  // Fills the vertex and batch lists for submitUi() and draws nothing itself. Canvases are found
  // through the event system, so a scene without one shows no UI.
  uiVerts.clear();
  uiBatches.clear();
  auto* events = scene.findSystem<UIEventSystem>();
  if (!events) return;
  // A full atlas is emptied here, before this frame asks for any glyph. Doing it halfway would
  // leave UVs already written to uiVerts pointing at places that no longer hold their glyph.
  if (font.full()) font.clear();
  for (Canvas* canvas : events->canvases()) walkUi(canvas->gameObject(), engine);
}

// Depth first in hierarchy order: later siblings and children draw on top.
void GlRenderer::Impl::walkUi(GameObject& go, Engine& engine) {
  // An inactive object ends the walk for its whole subtree, so checking the object's own flag is
  // enough on the way down. An object without a rect draws nothing, yet its children are still
  // visited.
  if (!go.activeSelf()) return;
  if (auto* rect = go.getComponent<UIRect>()) {
    if (auto* img = go.getComponent<Image>(); img && img->enabled()) emitImage(*img, *rect);
    if (auto* txt = go.getComponent<Text>(); txt && txt->enabled()) emitText(*txt, *rect);
  }
  for (Transform* child : go.transform().children()) walkUi(child->gameObject(), engine);
}

void GlRenderer::Impl::pushBatch(Program* p, const Material* m, GLuint tex, bool text,
                                 size_t firstVertex) {
  // The caller notes the vertex count before emitting and passes it in, so whatever was added
  // since is the new run. An element that was clipped away entirely adds no batch.
  const GLint first = GLint(firstVertex), count = GLint(uiVerts.size() - firstVertex);
  if (count <= 0) return;
  if (!uiBatches.empty()) {
    // Joins the run to the previous batch when both need the same state and their vertices adjoin:
    // a batch at 0 with 6 vertices and a run at 6 with 6 more become one of 12. Only the last
    // batch is tried, because joining an earlier one would change what covers what.
    UiBatch& last = uiBatches.back();
    // Effect materials are fed per image, so their draws never merge.
    if (last.program == p && last.texture == tex && last.text == text && last.material == m &&
        !(m && m->shader != "ui") && last.first + last.count == first) {
      last.count += count;
      return;
    }
  }
  uiBatches.push_back({p, m, tex, text, first, count});
}

void GlRenderer::Impl::quad(const vec2 c[4], const vec2 uv[4], vec4 color) {
  for (int k : {0, 1, 2, 0, 2, 3}) uiVerts.push_back({c[k], uv[k], color, vec4(0), 0});
}

void GlRenderer::Impl::emitImage(const Image& img, const UIRect& rect) {
  Material& mat = img.materialForRendering();
  const bool effect = mat.shader != "ui";
  // For the plain UI shader the material colour is folded into the vertices. An effect gets its
  // material colour as a uniform at submission, and folding it in here as well could apply it
  // twice.
  vec4 tint = effect ? img.color : img.color * mat.color();
  if (tint.a <= 0 && !effect) return;
  const float fill = std::clamp(img.fillAmount, 0.f, 1.f);
  if (img.fill != Image::Fill::None && fill <= 0) return;
  Program* p = program(Kind::Ui, &mat);
  if (!p) return;
  const Texture* sprite = img.sprite ? img.sprite.get() : mat.mainTexture().get();
  // Called now for its upload; the binding made here is not relied on. The batch keeps the texture
  // name and submitUi() binds it again.
  GLuint tex = texture(sprite);

  vec2 lo, hi;
  rect.screenRect(lo, hi);
  const Transform& tf = rect.transform();
  const vec2 pivotPos = vec2(tf.position());
  const quat rot = tf.rotation();
  // The quaternion's w is the cosine of half the angle, so this treats a turn of less than about
  // half a degree as none and leaves the corners exactly where the rect puts them. The absolute
  // value is there because a quaternion and its negative are the same rotation.
  const bool rotated = std::fabs(rot.w) < 0.99999f;
  auto at = [&](vec2 q) {  // a point of the rect, turned with the element
    if (!rotated) return q;
    return pivotPos + vec2(rot * vec3(q - pivotPos, 0));
  };
  const size_t first = uiVerts.size();
  auto rectQuad = [&](vec2 a, vec2 b, vec2 uva, vec2 uvb) {
    const vec2 c[4] = {at(a), at({a.x, b.y}), at(b), at({b.x, a.y})};
    const vec2 uv[4] = {uva, {uva.x, uvb.y}, uvb, {uvb.x, uva.y}};
    quad(c, uv, tint);
  };
  const vec2 size = hi - lo;
  // Linear fills cut the picture (nine-sliced or not) at the fill edge, UVs cut with it.
  vec2 keepLo = lo, keepHi = hi;
  if (img.fill == Image::Fill::Horizontal || img.fill == Image::Fill::Vertical) {
    // Origin 1 keeps the high end, any other value the low one. For a rect from 100 to 300 filled
    // to 0.25, that is 250 to 300 or 100 to 150.
    const int axis = img.fill == Image::Fill::Horizontal ? 0 : 1;
    if (img.fillOrigin == 1) keepLo[axis] = hi[axis] - size[axis] * fill;
    else keepHi[axis] = lo[axis] + size[axis] * fill;
  }
  // Cuts a quad to the kept area and moves the UVs in proportion: a quad from 0 to 100 with UVs 0
  // to 1, cut at 25, ends at UV 0.25, so the picture is cropped and not squeezed. Quads wholly
  // outside are dropped.
  auto keptQuad = [&](vec2 a, vec2 b, vec2 uva, vec2 uvb) {
    vec2 ca = glm::max(a, keepLo), cb = glm::min(b, keepHi);
    if (cb.x <= ca.x || cb.y <= ca.y) return;
    const vec2 span = glm::max(b - a, vec2(1e-6f));
    rectQuad(ca, cb, uva + (uvb - uva) * (ca - a) / span, uva + (uvb - uva) * (cb - a) / span);
  };
  if (img.fill == Image::Fill::Radial360) {
    // Clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left), a fan from the centre
    // through the rect's edge, with the corners as exact steps.
    const float start = std::array<float, 4>{-90.f, 0.f, 90.f, 180.f}[size_t(std::clamp(img.fillOrigin, 0, 3))];
    const float sweep = 360.f * fill;
    std::vector<float> angles;
    const int steps = 48;
    // Angles fall from the start because clockwise is the negative direction with y upwards. A
    // full circle gives steps of 7.5 degrees.
    for (int i = 0; i <= steps; ++i) angles.push_back(start - sweep * float(i) / float(steps));
    // A triangle spanning a corner would slice it off, so corner angles inside the sweep are
    // added. Half a fill from the bottom runs from -90 to -270 and picks up -135 and -225. The
    // turns cover the lowest end possible, -450.
    for (float corner : {45.f, 135.f, 225.f, 315.f})
      for (int turn = -2; turn <= 1; ++turn) {
        float a = corner + 360.f * float(turn);
        if (a < start && a > start - sweep) angles.push_back(a);
      }
    std::sort(angles.begin(), angles.end(), std::greater<float>());
    const vec2 centre = (lo + hi) * 0.5f;
    auto edge = [&](float deg) {
      vec2 d(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
      d /= std::max(std::fabs(d.x), std::fabs(d.y));  // onto the unit square
      return d;  // -1..1 across the rect
    };
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
      vec2 e0 = edge(angles[i]), e1 = edge(angles[i + 1]);
      const vec2 pts[3] = {vec2(0), e0, e1};
      for (const vec2& q : pts) {
        vec2 uv = q * 0.5f + 0.5f;
        uiVerts.push_back({at(centre + q * size * 0.5f), uv, tint, vec4(0), 0});
      }
    }
  } else if (sprite && sprite->border != vec4(0)) {
    // Nine slices: the border stays at one texel per reference pixel.
    const vec3 s = tf.lossyScale();
    const vec2 tsize(float(sprite->width()), float(sprite->height()));
    vec2 bl(sprite->border.x, sprite->border.y), tr(sprite->border.z, sprite->border.w);
    vec2 blPx = bl * vec2(std::fabs(s.x), std::fabs(s.y)), trPx = tr * vec2(std::fabs(s.x), std::fabs(s.y));
    // Borders too large for the rect shrink together by one factor, so they keep their
    // proportions. Two borders of 20 in a width of 30 give 0.75, hence 15 each and no middle
    // column; the loop below skips such empty cells.
    const vec2 room = size / glm::max(blPx + trPx, vec2(1e-6f));
    const float shrink = std::min({1.f, room.x, room.y});
    blPx *= shrink;
    trPx *= shrink;
    const float xs[4] = {lo.x, lo.x + blPx.x, hi.x - trPx.x, hi.x};
    const float ys[4] = {lo.y, lo.y + blPx.y, hi.y - trPx.y, hi.y};
    // UV cuts use the border in texels and ignore the shrinking, so a squeezed border still shows
    // its whole picture. A border of 16 on both sides of a 64-texel sprite cuts at 0.25 and 0.75.
    const float us[4] = {0, bl.x / tsize.x, 1 - tr.x / tsize.x, 1};
    const float vs[4] = {0, bl.y / tsize.y, 1 - tr.y / tsize.y, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          keptQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
  } else {
    keptQuad(lo, hi, vec2(0), vec2(1));
  }
  pushBatch(p, &mat, tex, false, first);
}

void GlRenderer::Impl::emitText(const Text& text, const UIRect& rect) {
  if (text.text().empty() || text.color.a <= 0) return;
  if (!fontTried) {
    fontTried = true;
    std::string error;
    if (!font.load(FontAtlas::defaultFontPath(false), FontAtlas::defaultFontPath(true), error))
      warnOnce("text is not drawn: " + error);
  }
  if (!font.loaded()) return;
  Program* p = program(Kind::Text, nullptr);
  if (!p) return;
  vec2 lo, hi;
  rect.screenRect(lo, hi);
  const float scale = std::fabs(rect.transform().lossyScale().y);
  // Glyphs are requested at the size they have on screen, after the element's scale, so scaled
  // text is not a stretched smaller size. Anything under 2 pixels is left out.
  const int px = int(std::lround(text.fontSize * scale));
  if (px < 2) return;
  const bool bold = text.bold;
  const FontAtlas::Metrics metrics = font.metrics(bold, px);
  // The ratio between the wanted size and the nearest size the atlas range allows. It is 1 inside
  // the range and 2 at twice kMaxPixels, and every measure taken from the font is multiplied by
  // it.
  const float pxScale = float(px) / float(std::clamp(px, FontAtlas::kMinPixels, FontAtlas::kMaxPixels));
  // The outline is 7 percent of the text size, so 2.8 pixels at size 40. The upper limit keeps it
  // inside the margin around a glyph in the atlas.
  const float radius = text.outlineColor.a > 0 ? std::clamp(float(px) * 0.07f, 1.f, float(FontAtlas::kMargin - 1)) : 0;

  // Lines: breaks at '\n', and word wrap when a line is wider than the rect.
  const std::u32string all = decodeUtf8(text.text());
  // A missing glyph falls back to U+FFFD, and if that is missing too, to half the text size. The
  // drawing loop below repeats these steps, and both must agree or alignment and wrapping would be
  // measured for other positions than those drawn.
  auto advanceOf = [&](char32_t c) {
    const FontAtlas::Glyph* g = font.glyph(bold, px, c);
    if (!g) g = font.glyph(bold, px, U'\uFFFD');
    return g ? g->advance * pxScale : float(px) * 0.5f;
  };
  auto widthOf = [&](const std::u32string& s) {
    float wsum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      wsum += advanceOf(s[i]);
      if (i + 1 < s.size()) wsum += font.kerning(bold, px, s[i], s[i + 1]) * pxScale;
    }
    return wsum;
  };
  const float maxWidth = hi.x - lo.x;
  std::vector<std::u32string> lines;
  std::u32string paragraph;
  // Greedy wrapping: a word joins the line until the line would be too wide, then starts the next.
  // A single word wider than the rect stays whole and sticks out. An empty paragraph still pushes
  // an empty line, which keeps blank lines in the text.
  auto flushParagraph = [&] {
    std::u32string line;
    size_t i = 0;
    while (i <= paragraph.size()) {
      size_t j = paragraph.find(U' ', i);
      if (j == std::u32string::npos) j = paragraph.size();
      std::u32string word = paragraph.substr(i, j - i);
      std::u32string candidate = line.empty() ? word : line + U' ' + word;
      if (!line.empty() && widthOf(candidate) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = j + 1;
    }
    lines.push_back(line);
    paragraph.clear();
  };
  for (char32_t c : all) {
    if (c == U'\n') flushParagraph();
    else if (c != U'\r') paragraph.push_back(c);
  }
  flushParagraph();

  const float lineHeight = metrics.lineHeight * pxScale;
  const float ascent = metrics.ascender * pxScale, descent = metrics.descender * pxScale;
  // There is at least one line, since the last flush always pushes one, so size() - 1 cannot wrap.
  // The descender counts as negative, lying below the baseline.
  const float blockHeight = lineHeight * float(lines.size() - 1) + (ascent - descent);
  // Centres the block vertically with y upwards. For a rect from 0 to 100, two lines of 24, ascent
  // 18 and descent -6, the block is 48 high and the baselines are 56 and 32, so the text spans 26
  // to 74. Rounding puts baselines on whole pixels.
  float baseline = std::round((lo.y + hi.y) * 0.5f + blockHeight * 0.5f - ascent);
  const size_t first = uiVerts.size();
  for (const std::u32string& line : lines) {
    const float lw = widthOf(line);
    float x = text.alignment == Text::Align::Left    ? lo.x
              : text.alignment == Text::Align::Right ? hi.x - lw
                                                     : (lo.x + hi.x - lw) * 0.5f;
    x = std::round(x);
    for (size_t i = 0; i < line.size(); ++i) {
      const FontAtlas::Glyph* g = font.glyph(bold, px, line[i]);
      if (!g) g = font.glyph(bold, px, U'\uFFFD');
      // A glyph without width, such as a space, adds no vertices but still advances the pen.
      if (g && g->size.x > 0) {
        vec2 a = vec2(x, baseline) + g->bearing * pxScale, b = a + g->size * pxScale;
        const vec2 c[4] = {a, {a.x, b.y}, b, {b.x, a.y}};
        const vec2 uv[4] = {g->uvMin, {g->uvMin.x, g->uvMax.y}, g->uvMax, {g->uvMax.x, g->uvMin.y}};
        for (int k : {0, 1, 2, 0, 2, 3})
          uiVerts.push_back({c[k], uv[k], text.color, text.outlineColor, radius});
      }
      x += g ? g->advance * pxScale : float(px) * 0.5f;
      if (i + 1 < line.size()) x += font.kerning(bold, px, line[i], line[i + 1]) * pxScale;
    }
    baseline -= std::round(lineHeight);
  }
  // The texture is left at 0 because the atlas can still change while later texts are laid out.
  // submitUi() uploads it afterwards and binds it for text batches.
  pushBatch(p, nullptr, 0, true, first);
}

void GlRenderer::Impl::submitUi(Engine& engine, vec2 screen) {
  if (uiBatches.empty()) return;
  // By now the walk has asked for all of this frame's glyphs, so a single upload covers any that
  // were added. The version is stored after it, and unchanged atlases skip the work.
  if (fontVersion != font.version() && font.loaded()) {
    if (!fontTex) glGenTextures(1, &fontTex);
    glBindTexture(GL_TEXTURE_2D, fontTex);
    // The atlas has one byte per pixel, and GL assumes rows padded to 4 bytes unless told
    // otherwise. A width not divisible by 4 would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.size(), font.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fontVersion = font.version();
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  // All batches share this one upload and draw their own range of it.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(),
               GL_STREAM_DRAW);
  const float time = float(engine.time().time);
  const vec4 screenParams(screen.x, screen.y, 1.f / std::max(screen.x, 1.f), 1.f / std::max(screen.y, 1.f));
  Program* current = nullptr;
  for (const UiBatch& b : uiBatches) {
    if (b.program != current) {
      current = b.program;
      glUseProgram(current->id);
      glUniform2f(current->loc("uScreen"), screen.x, screen.y);
      if (GLint l = current->loc("_Time"); l >= 0) glUniform1f(l, time);
      if (GLint l = current->loc("_ScreenParams"); l >= 0) glUniform4fv(l, 1, &screenParams[0]);
    }
    if (b.text) {
      // Colour is added without being scaled by alpha, so this blend expects the text shader's
      // output to be multiplied by its alpha already. Image batches use ordinary alpha blending,
      // which is why the mode is set for each batch.
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, fontTex);
      glUniform1i(current->loc("uAtlas"), 0);
      glUniform2f(current->loc("uTexel"), 1.f / float(font.size()), 1.f / float(font.size()));
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (b.material && b.material->shader != "ui") {
        applyMaterial(*current, *b.material, nullptr);
      } else if (GLint l = current->loc("_MainTex"); l >= 0) {
        glUniform1i(l, 0);
      }
      // applyMaterial() has bound the material's own main texture to unit 0. Binding the batch's
      // texture after it lets the image's sprite take precedence.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats.drawCalls;
    stats.triangles += b.count / 3;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// ---------------------------------------------------------------- public face

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because the unique_ptr has to be able to delete it.
GlRenderer::~GlRenderer() = default;
void GlRenderer::draw(Engine& engine, int w, int h) { impl_->draw(engine, w, h); }
// Refers to the live counters, which the next draw resets; copy them to keep a frame's figures.
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats; }
// Takes effect from the next draw. While on, each frame waits for GL to finish, which slows the
// run being measured.
void GlRenderer::setMeasureFinish(bool on) { impl_->measureFinish = on; }

}  // namespace tr
