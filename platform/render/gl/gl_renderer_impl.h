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
#include "platform/render/static_batch.h"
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

// Where a mesh program takes what the frame's draws share: looked up once, when it is built.
struct FrameLocations {
  GLint viewProj = -1, shadowMatrix = -1, cameraPos = -1, lightDir = -1, lightColor = -1,
        ambient = -1, fogColor = -1, fogRange = -1, shadowMap = -1, shadowOn = -1,
        shadowStrength = -1, shadowTexel = -1;
  // The material properties every material sets (to its value or the default).
  GLint color = -1, glossiness = -1, mainTexST = -1, mainTex = -1;
};

// Per-instance attributes of instanced draws: the model matrix (locations 4 to 7) and the
// normal matrix (8 to 10), interleaved.
inline constexpr GLuint kInstanceModelLocation = 4, kInstanceNormalLocation = 8;
struct InstanceData {
  float model[16];
  float normal[9];
};

struct Program {
  GLuint id = 0;
  std::string log;                      // why it did not build, when id is 0
  GLint model = -1, normalMatrix = -1;  // set for every draw, so looked up once
  FrameLocations frame;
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
  using InstanceData = gldetail::InstanceData;
  using FrameLocations = gldetail::FrameLocations;
  struct GpuMesh {
    ObjectId id;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    bool instanceArrays = false;  // the per-instance attributes are enabled in its VAO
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
    uint32_t gpu;  // the mesh's slot in `meshes`, uploaded when gathered
    mat4 model;
    glm::mat3 normal;  // the model's inverse transpose
    bool mirrored;     // the model turns the winding over
    float distance;    // from the camera; negative: out of view, drawn into the shadow map only
    bool castShadows;
    float scale;         // the largest axis scale, for bounding spheres
    float radius;        // of the bounding sphere in the world
    bool large;          // lit as a large mesh (see program())
    bool inMap;          // within the shadow map's reach (set with the map)
    uint32_t order = 0;  // gathered as; the sort's last tiebreak, which keeps it stable
  };
  // One draw of the frame: an item, or several items of one mesh and material drawn as
  // instances (`count` of them from `firstInstance` in the frame's instance buffer).
  struct Batch {
    uint32_t item;  // the first of them in drawing order: where the draw stands
    uint32_t firstInstance, count;
    Program* program;  // the items' (unused in the shadow pass)
  };
  // The programs a material's meshes use, by variant, for the frame's shading path.
  struct MaterialPrograms {
    ObjectId id;
    uint64_t version = 0;
    uint32_t path = ~0u;
    std::string shader;
    Program* variants[4] = {};
    bool made[4] = {};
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
  std::vector<GpuMesh> meshes;                     // by the mesh's slot in the object registry
  std::vector<MaterialPrograms> materialPrograms;  // by the material's slot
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
  // The scene's static meshes as the frame found them, and combined (made again when they change).
  std::vector<StaticPart> staticParts;
  StaticBatch staticBatch;
  // By range: drawn in its batch; gone (this frame, then out); moved (this frame, then alone).
  enum : uint8_t { kDrawn, kLeaving, kGone, kLeavingLoose, kLoose };
  std::vector<uint8_t> staticState;
  std::vector<uint32_t> staticPartRange;  // by the frame's part: its range
  std::vector<uint32_t> staticZeros;      // indices that draw nothing, for the largest part
  // The frame's draws and their instances, kept; `batchKeys` sorts items to find equal ones.
  std::vector<Batch> batches, shadowBatches;
  std::vector<InstanceData> instances, shadowInstances;
  std::vector<uint32_t> batchKeys, drawOrder;
  struct BlendedBatch {
    uint32_t head, tail, count;
    vec4 rect;  // where its meshes cover the screen, together
  };
  std::vector<BlendedBatch> blendedBatches;
  std::vector<uint32_t> blendedNext;  // by item: the next one of its batch
  GLuint instanceVbo = 0, shadowInstanceVbo = 0;
  size_t instanceRoom = 0, shadowInstanceRoom = 0;  // instances the buffers hold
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
  vec2 uiScreen{0};       // the screen buildUi laid the UI out on
  bool uiCovers = false;  // an opaque image of the UI covers all of it, hiding the world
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
  // `instanced`: the variant that takes its model and normal matrices per instance.
  Program* program(Kind kind, const Material* material, const Program** built = nullptr,
                   bool large = false, bool shadowed = true, bool instanced = false);
  // program() for a mesh (its instanced variant: every mesh draw is instanced, so each
  // material has one program to draw with), kept per material until it or the frame's shading
  // path changes.
  Program* meshProgram(Material& material, bool large, bool shadowed);
  Program* shadowProgram() { return program(Kind::Shadow, nullptr, nullptr, false, true, true); }
  // Compiles (or loads) the program of `key` and keeps it; program() on a miss.
  Program* buildProgram(Kind kind, const ShaderSource* effect, std::string key,
                        const std::string& defines, const Program** built);
  std::string programBinaryKey(const std::string& vs, const std::string& fs);
  GLuint loadProgramBinary(const std::string& key);
  void storeProgramBinary(const std::string& key, GLuint program);
  GLuint texture(const Texture* t);
  GpuMesh& mesh(Mesh& m);  // uploaded when it changed; the reference lasts until the next call
  void prepare(Engine& engine, Scene& scene);
  void sweep();
  void applyMaterial(Program& p, const Material& m, const Texture* mainOverride);
  void ensureShadowMap(int size);
  void draw(Engine& engine, int w, int h);
  void gatherMeshes(Scene& scene, const FrameView& view);
  bool updateStatic();
  void hideLeavingStatic();
  void lightAndLook(Scene& scene, const RenderSettings& settings, vec4 clear, FrameView& view);
  void drawShadowMap(const RenderSettings& settings, const Camera& cam, FrameView& view);
  void unshadowedFirst(const mat4& lightViewProj, float halfWidth);
  void drawMeshes(const FrameView& view);
  // Groups the items of `order` (indices into items, in drawing order) into batches: items of
  // one mesh and material (the shadow pass: one mesh) anywhere in it share a draw, or (not
  // `anywhere`) only runs of neighbours do.
  void batchItems(const uint32_t* order, size_t count, bool anywhere, bool shadowPass,
                  std::vector<Batch>& out, std::vector<InstanceData>& data);
  void batchBlended(const uint32_t* order, size_t count, const mat4& viewProj);
  void uploadInstances(GLuint& vbo, size_t& room, const std::vector<InstanceData>& data);
  // Binds the batch's mesh and points its VAO at the instances' data.
  GpuMesh& bindBatch(const Batch& b, GLuint vbo);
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
