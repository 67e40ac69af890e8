#pragma once
// Inside the GL renderer, shared by its three files: gl_resources.cpp (programs, meshes,
// textures and the shadow map, made on first use and refreshed by version), gl_renderer.cpp (the
// scene: shadows, meshes, particles) and gl_ui.cpp (the canvas: images, fills, text).

#include "platform/render/gl/gl_api.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/geometry/mesh.h"
#include "platform/render/gl/font_atlas.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture.h"

namespace tr {

class AssetCache;
class Camera;
class Image;
class RenderSettings;
struct ShaderSource;
class Text;
class UIRect;

namespace gldetail {

inline uint64_t keyOf(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

inline constexpr int kShadowUnit = 7;
inline constexpr int kFirstPropertyUnit = 1;
inline constexpr int kOpaqueQueueLimit = 2500;  // render queues from here on are blended

enum class Kind { Standard, Unlit, Ui, Effect, Text, Particle, Shadow };

struct Program {
  GLuint id = 0;
  std::string log;                      // why it did not build, when id is 0
  GLint model = -1, normalMatrix = -1;  // set for every draw, so looked up once
  std::unordered_map<std::string, GLint> locations;
  GLint loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = id ? glGetUniformLocation(id, name.c_str()) : -1;
    locations.emplace(name, l);
    return l;
  }
};

struct UiVertex {
  vec2 pos, uv;
  vec4 color, outline;
  float radius;
};

}  // namespace gldetail

struct GlRenderer::Impl {
  using Program = gldetail::Program;
  using Kind = gldetail::Kind;
  using UiVertex = gldetail::UiVertex;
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
  struct Item {
    Mesh* mesh;
    Material* material;
    Program* program;
    mat4 model;
    float distance;  // from the camera; negative: out of view, drawn into the shadow map only
    bool castShadows;
    float scale;         // the largest axis scale, for bounding spheres
    float radius;        // of the bounding sphere in the world
    bool inMap;          // within the shadow map's reach (set with the map)
    uint32_t order = 0;  // gathered as; the sort's last tiebreak, which keeps it stable
  };
  // What the scene's draws share in one frame.
  struct FrameView {
    mat4 viewProj{1};
    vec3 camPos{0};
    vec3 towardLight{0, 1, 0}, lightColor{1}, ambient{0};
    vec4 fogColor{0};
    vec2 fogRange{0};  // start, end; end <= start: no fog
    bool shadows = false;
    float shadowStrength = 0;
    mat4 shadowMatrix{0};
  };
  struct UiBatch {
    Program* program;
    const Material* material;  // effect materials feed their properties
    GLuint texture;
    bool text;
    GLint first, count;
  };

  bool es = false;
  std::string prefix;
  std::map<std::string, Program> programs;
  std::string programKey_, programDefines_;  // program()'s lookup key and defines, kept
  std::set<std::string> warned;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  GLuint white = 0;
  Texture softDot;
  Material fallbackMaterial{"standard"};
  FontAtlas font;
  bool fontTried = false;
  GLuint fontTex = 0;
  uint64_t fontVersion = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GLuint dynVao = 0, dynVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  std::vector<Item> items;
  vec3 receiversLo{0}, receiversHi{0};  // box around the meshes in view, for shadow culling
  std::vector<float> particleData;
  std::vector<const ParticleSystem::Particle*> sortedParticles;
  std::vector<ParticleSystem*> particleOrder;  // the frame's systems in drawing order, kept
  // emitText's layout, kept between labels and frames.
  std::u32string textAll_, textParagraph_, textLine_, textWord_, textCandidate_;
  std::vector<std::u32string> textLines_;
  std::vector<UiVertex> uiVerts;
  // Upload scratch, kept: textures repainted and meshes dented in play upload again.
  std::vector<uint8_t> mipSrc_, mipDst_;
  std::vector<float> meshData_;
  std::vector<uint32_t> meshIndices_;
  const Scene* preparedScene_ = nullptr;  // the scene prepare() last saw, and the assets held
  size_t preparedAssets_ = 0;
  std::vector<UiBatch> uiBatches;
  Stats stats;
  bool measureFinish = false;
  AssetCache* cache = nullptr;  // the engine's, for program binaries; set by each draw
  GLint binaryFormats = -1;     // program binary formats of the driver; -1: not asked yet
  bool lightShading = false;    // per-vertex lighting and one shadow tap (software rasterisers)
  bool frameShadows = true;     // this frame draws a shadow map: picks the lighter path's variant
  bool frameFog = true;         // and this frame fogs the distance
  bool splitShadowed = true;    // light path: meshes out of the shadow map skip reading it
  uint64_t frames = 0;

  Impl();
  ~Impl();
  void warnOnce(const std::string& message);
  // `built`, when given, is set to the program of exactly this kind and material, also when it
  // failed to build (the program returned is then the kind's fallback). `large`: a mesh whose
  // faces span metres, lit per pixel where the light path would show it; not `shadowed`: one
  // wholly outside the shadow map, which the light path draws without reading the map.
  Program* program(Kind kind, const Material* material, const Program** built = nullptr,
                   bool large = false, bool shadowed = true);
  // Compiles (or loads) the program of `key` and keeps it; program() on a miss.
  Program* buildProgram(Kind kind, const ShaderSource* effect, std::string key,
                        const std::string& defines, const Program** built);
  std::string programBinaryKey(const std::string& vs, const std::string& fs);
  GLuint loadProgramBinary(const std::string& key);
  void storeProgramBinary(const std::string& key, GLuint program);
  GLuint texture(const Texture* t);
  GpuMesh* mesh(Mesh& m);
  void prepare(Engine& engine, Scene& scene);
  void sweep();
  void applyMaterial(Program& p, const Material& m, const Texture* mainOverride);
  void ensureShadowMap(int size);
  void draw(Engine& engine, int w, int h);
  void gatherMeshes(Scene& scene, const FrameView& view);
  void lightAndLook(Scene& scene, const RenderSettings& settings, vec4 clear, FrameView& view);
  void drawShadowMap(const RenderSettings& settings, const Camera& cam, FrameView& view);
  void unshadowedFirst(const mat4& lightViewProj, float halfWidth);
  void drawMeshes(const FrameView& view);
  void drawParticles(Scene& scene, const Camera& cam, const mat4& viewProj);
  void buildUi(Engine& engine, Scene& scene);
  void walkUi(GameObject& go, Engine& engine);
  void emitImage(const Image& img, const UIRect& rect);
  void emitText(const Text& text, const UIRect& rect);
  void pushBatch(Program* p, const Material* m, GLuint tex, bool text, size_t firstVertex);
  void quad(const vec2 corners[4], const vec2 uvs[4], vec4 color);
  void submitUi(Engine& engine, vec2 screen);
};

}  // namespace tr
