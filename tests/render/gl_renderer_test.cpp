#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/render/gl/gl_drawer.h"
#include "platform/render/gl/png_writer.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

GameObject& addMesh(Scene& s, const std::string& name, Mesh& mesh, vec3 at, Material& m) {
  GameObject* go = s.createObject(name);
  go->transform().setPosition(at);
  go->addComponent<MeshFilter>()->sharedMesh = mesh;
  go->addComponent<MeshRenderer>()->material = m;
  return *go;
}

Material& makeMaterial(Scene& s, const std::string& shader, vec4 colour) {
  Material& m = s.assets().create<Material>(shader + " material", shader);
  m.setColor(colour);
  return m;
}

class SceneDrawing : public GlFixture {};

// Objects show where the camera says they are, lit in their own colours, over the sky.
TEST_F(SceneDrawing, ObjectsAppearWhereTheCameraProjectsThem) {
  Camera* cam = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 2, -8}, {0, 0.5f, 0}, {0.2f, 0.3f, 0.5f, 1});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({50, -30, 0}));
    sun->addComponent<DirectionalLight>();
    addMesh(s, "Red box", makeBoxMesh(s.assets(), "Box"), {-1.5f, 0.5f, 0},
            makeMaterial(s, "standard", {0.9f, 0.1f, 0.1f, 1}));
    addMesh(s, "Blue ball", makeSphereMesh(s.assets(), "Ball", 0.6f), {1.5f, 0.6f, 0},
            makeMaterial(s, "standard", {0.1f, 0.2f, 0.9f, 1}));
  });
  render();
  vec4 red = pixel(vec2(cam->worldToScreenPoint({-1.5f, 0.5f, 0})));
  vec4 blue = pixel(vec2(cam->worldToScreenPoint({1.5f, 0.6f, 0})));
  EXPECT_GT(red.r, 0.4f);
  EXPECT_GT(red.r, red.g * 2.5f);
  EXPECT_GT(blue.b, blue.r * 2.5f);
  EXPECT_GT(blue.b, 0.4f);
  vec4 sky = pixel(kWidth / 2, kHeight - 3);
  EXPECT_NEAR(sky.r, 0.2f, 0.01f);
  EXPECT_NEAR(sky.b, 0.5f, 0.01f);
  EXPECT_EQ(stats().meshesDrawn, 2);
}

// Front faces are clockwise as seen: a quad facing the camera shows, turned away it is culled,
// and a two-sided material shows it either way.
TEST_F(SceneDrawing, BackFacesAreCulledUnlessTheMaterialIsTwoSided) {
  GameObject* quad = nullptr;
  Material* mat = nullptr;
  build([&](Scene& s) {
    addCamera(s, {0, 0, -3}, {0, 0, 0});
    mat = &makeMaterial(s, "unlit", vec4(1));
    quad = &addMesh(s, "Card", makeQuadMesh(s.assets(), "Quad", {2, 2}), {0, 0, 0}, *mat);
  });
  const int cx = kWidth / 2, cy = kHeight / 2;
  render();
  EXPECT_GT(pixel(cx, cy).r, 0.95f);
  quad->transform().setRotation(angleAxis(180, kUp));
  render();
  EXPECT_LT(pixel(cx, cy).r, 0.05f);
  mat->setFloat("_Cull", 0);
  render();
  EXPECT_GT(pixel(cx, cy).r, 0.95f);
  // A mirroring scale turns the winding over; it must not make the front disappear.
  mat->setFloat("_Cull", 1);
  quad->transform().setRotation(quat(1, 0, 0, 0));
  quad->transform().setLocalScale(vec3(-1, 1, 1));
  render();
  EXPECT_GT(pixel(cx, cy).r, 0.95f);
}

TEST_F(SceneDrawing, ShadowsDarkenTheGroundUnderAnObject) {
  Camera* cam = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 6, -6}, {0, 0, 0});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({90, 0, 0}));  // straight down
    sun->addComponent<DirectionalLight>();
    addMesh(s, "Ground", makePlaneMesh(s.assets(), "Ground", {20, 20}), vec3(0),
            makeMaterial(s, "standard", vec4(0.8f, 0.8f, 0.8f, 1)));
    addMesh(s, "Block", makeBoxMesh(s.assets(), "Block", {2, 0.5f, 2}), {0, 2, 0},
            makeMaterial(s, "standard", vec4(1)));
  });
  RenderSettings& rs = engine.scene()->system<RenderSettings>();
  rs.fog = false;
  render();
  // Under the block but visible beside it from this camera: the ground at the block's near edge.
  vec4 shaded = pixel(vec2(cam->worldToScreenPoint({0, 0, -0.8f})));
  vec4 open = pixel(vec2(cam->worldToScreenPoint({4, 0, -0.8f})));
  EXPECT_LT(shaded.r, open.r * 0.8f);
  rs.shadows = false;
  render();
  EXPECT_NEAR(pixel(vec2(cam->worldToScreenPoint({0, 0, -0.8f}))).r, open.r, 0.05f);
}

// A caster out of view still darkens the ground in view when its shadow falls there; one whose
// shadow lands out of view is not drawn at all.
TEST_F(SceneDrawing, CastersOutOfViewCountOnlyWhenTheirShadowFallsIntoView) {
  Camera* cam = nullptr;
  GameObject* aside = nullptr;
  GameObject* overhead = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 3, -6}, {0, 0, 0});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({45, 0, 0}));  // from behind the camera, 45 degrees up
    sun->addComponent<DirectionalLight>();
    addMesh(s, "Ground", makePlaneMesh(s.assets(), "Ground", {40, 40}), vec3(0),
            makeMaterial(s, "standard", vec4(0.8f, 0.8f, 0.8f, 1)));
    // High above and behind the camera: its shadow falls 10 m ahead, on the ground in view.
    overhead = &addMesh(s, "Overhead", makeBoxMesh(s.assets(), "Slab", {3, 0.5f, 3}), {0, 10, -8},
                        makeMaterial(s, "standard", vec4(1)));
    aside = &addMesh(s, "Aside", makeBoxMesh(s.assets(), "Post", {1, 1, 1}), {-14, 0.5f, 0},
                     makeMaterial(s, "standard", vec4(1)));
  });
  RenderSettings& rs = engine.scene()->system<RenderSettings>();
  rs.fog = false;
  render();
  vec4 shaded = pixel(vec2(cam->worldToScreenPoint({0, 0, 2})));
  vec4 open = pixel(vec2(cam->worldToScreenPoint({4, 0, 2})));
  EXPECT_LT(shaded.r, open.r * 0.8f);
  const int draws = stats().drawCalls;
  aside->setActive(false);
  render();
  EXPECT_EQ(stats().drawCalls, draws);  // the post aside was never drawn, not even its shadow
  overhead->setActive(false);
  render();
  EXPECT_NEAR(pixel(vec2(cam->worldToScreenPoint({0, 0, 2}))).r, open.r, 0.03f);
}

// Copies of one mesh and material share a draw (mirrored ones too), and static meshes are drawn
// combined (plain colours together, the colour in the vertices): the same picture, in fewer draws
// than with a material of its own for each object. Blended quads keep their order where they
// overlap on the screen.
TEST_F(SceneDrawing, RepeatedAndStaticMeshesDrawInFewCallsAndTheSamePicture) {
  std::vector<MeshRenderer*> renderers;
  build([&](Scene& s) {
    addCamera(s, {0, 5, -9}, {0, 0.5f, 3}, {0.5f, 0.7f, 0.9f, 1});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({50, -30, 0}));
    sun->addComponent<DirectionalLight>();
    auto keep = [&](GameObject& go) { renderers.push_back(go.getComponent<MeshRenderer>()); };
    Material& ground = makeMaterial(s, "standard", vec4(0.8f, 0.8f, 0.75f, 1));
    keep(addMesh(s, "Ground", makePlaneMesh(s.assets(), "Ground", {30, 40}), {0, 0, 10}, ground));
    Mesh& box = makeBoxMesh(s.assets(), "Box");
    Material& red = makeMaterial(s, "standard", {0.9f, 0.2f, 0.1f, 1});
    for (int i = 0; i < 12; ++i) {
      GameObject& go =
          addMesh(s, "Box", box, {float(i % 4) * 1.6f - 2.4f, 0.5f, float(i / 4) * 2}, red);
      go.transform().setRotation(angleAxis(float(i) * 20, kUp));
      if (i % 3 == 0) go.transform().setLocalScale({-1, 1.2f, 1});  // mirrored
      keep(go);
    }
    for (int i = 0; i < 3; ++i) {  // still, each in a colour of its own
      GameObject& post =
          addMesh(s, "Post", box, {-4.5f, 1, float(i) * 3},
                  makeMaterial(s, "standard", {0.2f, 0.3f + 0.3f * float(i), 0.8f, 1}));
      post.transform().setLocalScale({0.4f, 2, 0.4f});
      post.getComponent<MeshRenderer>()->isStatic = true;
      keep(post);
    }
    Mesh& quad = makeQuadMesh(s.assets(), "Quad", {1.2f, 1.2f});
    Material& glass = makeMaterial(s, "unlit", {0.2f, 0.9f, 0.3f, 0.5f});
    glass.renderQueue = 3000;
    Material& smoke = makeMaterial(s, "unlit", {0.9f, 0.9f, 0.9f, 0.5f});
    smoke.renderQueue = 3000;
    // Far to near: glass, smoke in front of it, glass in front of both, and glass on its own.
    for (auto [at, m] : {std::pair{vec3(3.5f, 1.5f, 6), &glass},
                         {vec3(3.3f, 1.4f, 5), &smoke},
                         {vec3(3.1f, 1.3f, 4), &glass},
                         {vec3(-2, 2.5f, 6.5f), &glass}})
      keep(addMesh(s, "Pane", quad, at, *m));
  });
  render();
  const std::vector<uint8_t> batched = pixels();
  const int batchedDraws = stats().drawCalls;
  EXPECT_EQ(stats().meshesDrawn, 18);  // ground, 12 boxes, the posts combined, 4 panes
  // Each object its own material and nothing static: one draw per object.
  for (MeshRenderer* r : renderers) {
    r->material = &engine.scene()->assets().create<Material>("Own", *r->material);
    r->isStatic = false;
  }
  render();
  EXPECT_EQ(stats().meshesDrawn, 20);
  EXPECT_LT(batchedDraws * 2, stats().drawCalls);
  ASSERT_EQ(batched.size(), pixels().size());
  int off = 0;
  for (size_t i = 0; i < batched.size(); ++i)
    if (std::abs(int(batched[i]) - int(pixels()[i])) > 1) ++off;
  EXPECT_EQ(off, 0);
}

// A static mesh that goes (cleared scenery) is no longer drawn; the rest of its batch still is.
TEST_F(SceneDrawing, StaticMeshesThatGoAreLeftOutOfTheirBatch) {
  Camera* cam = nullptr;
  GameObject* left = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 1, -6}, {0, 0.5f, 0}, {0.2f, 0.3f, 0.5f, 1});
    Mesh& box = makeBoxMesh(s.assets(), "Box");
    left = &addMesh(s, "Left", box, {-1.5f, 0.5f, 0}, makeMaterial(s, "unlit", {1, 0, 0, 1}));
    addMesh(s, "Right", box, {1.5f, 0.5f, 0}, makeMaterial(s, "unlit", {0, 1, 0, 1}));
    for (auto* r :
         {left->getComponent<MeshRenderer>(), s.find("Right")->getComponent<MeshRenderer>()})
      r->isStatic = true;
  });
  render();
  const vec2 l = vec2(cam->worldToScreenPoint({-1.5f, 0.5f, 0}));
  const vec2 r = vec2(cam->worldToScreenPoint({1.5f, 0.5f, 0}));
  EXPECT_GT(pixel(l).r, 0.9f);
  EXPECT_EQ(stats().meshesDrawn, 1);
  left->setActive(false);
  render();
  EXPECT_NEAR(pixel(l).b, 0.5f, 0.01f);  // the sky
  EXPECT_GT(pixel(r).g, 0.9f);
  left->setActive(true);
  render();
  EXPECT_GT(pixel(l).r, 0.9f);
}

// The lighter shading path of software rasterisers draws what the full path draws, but for a
// few pixels at the edges of shadows.
TEST_F(SceneDrawing, BothShadingPathsDrawTheSamePicture) {
  build([&](Scene& s) {
    addCamera(s, {1, 4, -7}, {0, 0.5f, 2}, {0.5f, 0.7f, 0.9f, 1});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({50, -30, 0}));
    sun->addComponent<DirectionalLight>();
    Texture& stripes = s.assets().create<Texture>("Stripes", 32, 32);
    paintStripes(stripes, 4, vec4(1), {0.6f, 0.6f, 0.7f, 1}, false, 0.05f);
    Material& ground = makeMaterial(s, "standard", vec4(0.9f, 0.85f, 0.8f, 1));
    ground.setMainTexture(stripes);
    ground.setColor("_MainTex_ST", vec4(4, 8, 0, 0));
    addMesh(s, "Ground", makePlaneMesh(s.assets(), "Ground", {30, 80}), {0, 0, 30}, ground);
    addMesh(s, "Box", makeBoxMesh(s.assets(), "Box"), {-1.5f, 0.5f, 0},
            makeMaterial(s, "standard", {0.9f, 0.3f, 0.2f, 1}));
    Material& glossy = makeMaterial(s, "standard", {0.2f, 0.4f, 0.9f, 1});
    glossy.setFloat("_Glossiness", 0.6f);
    addMesh(s, "Ball", makeSphereMesh(s.assets(), "Ball", 0.7f), {1.5f, 0.7f, 1}, glossy);
    Material& card = makeMaterial(s, "standard", {0.3f, 0.8f, 0.3f, 1});
    card.setFloat("_Cull", 0);
    addMesh(s, "Card", makeQuadMesh(s.assets(), "Card", {1.5f, 1.5f}), {0, 1, 5}, card)
        .transform()
        .setRotation(angleAxis(160, kUp));  // its back faces the camera
    addMesh(s, "Far", makeBoxMesh(s.assets(), "Far"), {3, 0.5f, 60},
            makeMaterial(s, "standard", vec4(1)));
  });
  renderer().setLightShading(false);
  render();
  const std::vector<uint8_t> full = pixels();
  renderer().setLightShading(true);
  render();
  const std::vector<uint8_t>& light = pixels();
  ASSERT_EQ(full.size(), light.size());
  double sum = 0;
  size_t off = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    const int d = std::abs(int(full[i]) - int(light[i]));
    sum += d;
    if (d > 12) ++off;
  }
  EXPECT_LT(sum / double(full.size()), 1.0);  // on average within one step of 255
  EXPECT_LT(double(off) / double(full.size()), 0.01);
}

// On the lighter path a mesh wholly outside the shadow map is drawn by the variant that never
// reads the map, before the others: the same picture as drawing it like the rest, for meshes
// out of the map, across its edge (where shadows fade out) and well inside it.
TEST_F(SceneDrawing, MeshesOutsideTheShadowMapLookTheSameWithoutIt) {
  build([&](Scene& s) {
    addCamera(s, {0, 4, -6}, {0, 0.5f, 6}, {0.5f, 0.7f, 0.9f, 1});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({60, -20, 0}));
    sun->addComponent<DirectionalLight>();
    addMesh(s, "Ground", makePlaneMesh(s.assets(), "Ground", {40, 120}), {0, 0, 40},
            makeMaterial(s, "standard", vec4(0.8f, 0.8f, 0.8f, 1)));
    Material& prop = makeMaterial(s, "standard", {0.9f, 0.5f, 0.2f, 1});
    Material& beam = makeMaterial(s, "standard", {0.3f, 0.5f, 0.9f, 1});
    // Blocks every 1.5 m from near the camera to far out of the map, each with a beam above it
    // whose shadow falls across the next block.
    for (int i = 0; i < 24; ++i) {
      const float z = -2 + 1.5f * float(i), x = i % 2 ? 1.2f : -1.2f;
      addMesh(s, "Block " + std::to_string(i), makeBoxMesh(s.assets(), "Block", vec3(0.8f)),
              {x, 0.4f, z}, prop);
      addMesh(s, "Beam " + std::to_string(i), makeBoxMesh(s.assets(), "Beam", {2, 0.1f, 0.3f}),
              {x, 1.6f, z}, beam);
    }
  });
  RenderSettings& rs = engine.scene()->system<RenderSettings>();
  rs.fog = false;
  rs.shadowDistance = 16;  // the map reaches about 16 m ahead: half the blocks are beyond it
  renderer().setLightShading(true);
  renderer().setUnshadowedVariant(false);
  render();
  const std::vector<uint8_t> alike = pixels();
  renderer().setUnshadowedVariant(true);
  render();
  EXPECT_EQ(alike, pixels());
}

// The lighter path ramps the fog per vertex on small meshes and per pixel on large ones; both
// match the full path's per-pixel fog at every depth of the ramp, textured or not.
TEST_F(SceneDrawing, BothShadingPathsFogAlikeAtEveryDistance) {
  Camera* cam = nullptr;
  const float depths[] = {20, 44, 60, 85, 110, 132, 150};
  // Each box on its own line of sight, nearer ones lower.
  auto at = [&](size_t i) { return vec3(0, depths[i] * (0.1f * float(i) - 0.3f), depths[i]); };
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 0, 0}, {0, 0, 1}, {0.5f, 0.7f, 0.9f, 1});
    GameObject* sun = s.createObject("Sun");
    sun->transform().setRotation(fromEuler({20, 10, 0}));
    sun->addComponent<DirectionalLight>();
    Texture& plain = s.assets().create<Texture>("Plain", 4, 4);
    paintStripes(plain, 1, {0.8f, 0.7f, 0.6f, 1}, {0.8f, 0.7f, 0.6f, 1}, false, 0);
    Material& untextured = makeMaterial(s, "standard", {0.9f, 0.3f, 0.2f, 1});
    Material& textured = makeMaterial(s, "standard", {0.5f, 0.9f, 0.4f, 1});
    textured.setMainTexture(plain);
    for (Material* m : {&untextured, &textured}) m->setFloat("_Glossiness", 0);
    for (size_t i = 0; i < std::size(depths); ++i)
      addMesh(s, "Box " + std::to_string(i), makeBoxMesh(s.assets(), "Box", vec3(3)), at(i),
              i % 2 ? textured : untextured);
    // A wall far wider than the ramp's steps, below them: fogged per pixel.
    addMesh(s, "Wall", makeBoxMesh(s.assets(), "Wall", {400, 2, 1}), {0, -45, 100}, untextured);
  });
  engine.scene()->system<RenderSettings>().shadows = false;
  std::vector<vec4> seen[2];
  for (int light = 0; light < 2; ++light) {
    renderer().setLightShading(light != 0);
    render();
    for (size_t i = 0; i < std::size(depths); ++i)
      seen[light].push_back(pixel(vec2(cam->worldToScreenPoint(at(i) - vec3(0, 0, 1.5f)))));
    for (float x : {-60.f, -20.f, 0.f, 40.f})
      seen[light].push_back(pixel(vec2(cam->worldToScreenPoint({x, -45, 99.5f}))));
  }
  for (size_t i = 0; i < seen[0].size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(seen[1][i][c], seen[0][i][c], 2.5f / 255) << i;
  // The ramp really is in the picture: the nearest box in its own colour, the farthest in fog.
  EXPECT_GT(seen[1][0].r, seen[1][0].b * 2);
  EXPECT_NEAR(seen[1][std::size(depths) - 1].b, 0.9f, 0.02f);
}

TEST_F(SceneDrawing, FarObjectsFadeIntoTheFogColour) {
  Camera* cam = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 0, 0}, {0, 0, 1}, {0.6f, 0.7f, 0.9f, 1});
    addMesh(s, "Far", makeBoxMesh(s.assets(), "Wall", {200, 200, 1}), {0, 0, 300},
            makeMaterial(s, "unlit", {1, 0, 0, 1}));
  });
  render();
  vec4 far = pixel(vec2(cam->worldToScreenPoint({0, 0, 300})));
  EXPECT_NEAR(far.r, 0.6f, 0.02f);
  EXPECT_NEAR(far.b, 0.9f, 0.02f);
  engine.scene()->system<RenderSettings>().fog = false;
  render();
  far = pixel(vec2(cam->worldToScreenPoint({0, 0, 300})));
  EXPECT_GT(far.r, 0.95f);
  EXPECT_LT(far.b, 0.05f);
}

TEST_F(SceneDrawing, ParticlesDrawAsBillboardsAndStopShowingOnceGone) {
  Camera* cam = nullptr;
  ParticleSystem* ps = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 0, -5}, {0, 0, 0});
    GameObject* go = s.createObject("Sparks");
    ps = go->addComponent<ParticleSystem>();
    ps->burstCount = 10;
    ps->startSpeed = 0;
    ps->gravity = 0;
    ps->startSize = ps->endSize = 1;
    ps->startColor = ps->endColor = {1, 0.8f, 0.2f, 1};
    ps->additive = true;
    ps->lifetime = 0.5f;
    ps->lifetimeJitter = 0;
  });
  render();
  vec2 at = vec2(cam->worldToScreenPoint(vec3(0)));
  EXPECT_GT(pixel(at).r, 0.9f);
  EXPECT_GT(pixel(at).g, 0.6f);
  engine.runFrames(40);  // past their lifetime
  render();
  EXPECT_LT(pixel(at).r, 0.05f);
}

TEST_F(SceneDrawing, MeshesChangedAtRunTimeAreUploadedAgain) {
  MeshFilter* filter = nullptr;
  build([&](Scene& s) {
    addCamera(s, {0, 0, -3}, {0, 0, 0});
    GameObject& go = addMesh(s, "Card", makeQuadMesh(s.assets(), "Small", {0.2f, 0.2f}), vec3(0),
                             makeMaterial(s, "unlit", vec4(1)));
    filter = go.getComponent<MeshFilter>();
  });
  const int x = kWidth / 2 + 60, y = kHeight / 2;
  render();
  EXPECT_LT(pixel(x, y).r, 0.05f);
  MeshBuilder().quad({3, 3}).writeTo(filter->ownMesh());
  render();
  EXPECT_GT(pixel(x, y).r, 0.95f);
}

// A first frame whose UI covers the whole screen with a plain opaque image (a start's loading
// screen) draws the UI alone, and its picture is the one the world behind would have left; the
// next frame draws the world again, hidden. A cover that lets anything through draws it at once.
struct CoverCase {
  const char* name;
  vec4 color;
  vec2 size;  // beyond the reference's 1080 x 1920 when stretched
  bool sprite;
  bool hides;
  friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }
};

class FirstFrameCover : public SceneDrawing, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(FirstFrameCover, SkipsOnlyAWorldNothingShows) {
  const CoverCase& c = GetParam();
  build([&](Scene& s) {
    addCamera(s, {0, 0, -3}, {0, 0, 0}, {0.2f, 0.3f, 0.5f, 1});
    addMesh(s, "Card", makeQuadMesh(s.assets(), "Card", {2, 2}), vec3(0),
            makeMaterial(s, "unlit", vec4(1, 0, 0, 1)));
    GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* cover = s.createObject("Cover", &canvas->transform());
    cover->transform().setLocalPosition(vec3(540, 960, 0));
    auto* rect = cover->addComponent<UIRect>();
    rect->size = c.size;
    rect->setStretch(true, true);
    auto* image = cover->addComponent<Image>();
    image->color = c.color;
    if (c.sprite) image->sprite = s.assets().create<Texture>("Opaque", 4, 4, vec4(1));
  });
  render();
  const std::vector<uint8_t> first = pixels();
  EXPECT_EQ(stats().meshesDrawn, c.hides ? 0 : 1);
  render();
  EXPECT_EQ(stats().meshesDrawn, 1);
  EXPECT_EQ(first, pixels());
}

INSTANTIATE_TEST_SUITE_P(
    Covers, FirstFrameCover,
    ::testing::Values(CoverCase{"OpaqueAndWhole", {0.1f, 0.1f, 0.2f, 1}, {1080, 1920}, false, true},
                      CoverCase{
                          "Translucent", {0.1f, 0.1f, 0.2f, 0.9f}, {1080, 1920}, false, false},
                      CoverCase{"LeavingAnEdge", {0.1f, 0.1f, 0.2f, 1}, {1060, 1920}, false, false},
                      CoverCase{"WithASprite", {0.1f, 0.1f, 0.2f, 1}, {1080, 1920}, true, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SceneDrawing, ScreenshotsArePngFilesAndBadPathsFail) {
  build([&](Scene& s) { addCamera(s, {0, 0, -3}, {0, 0, 0}, {0, 0.5f, 1, 1}); });
  auto drawer = makeGlDrawer();
  ASSERT_TRUE(drawer);
  drawer->draw(engine, kWidth, kHeight);
  const TempDir dir("tr_render");
  const std::string path = (dir / "shot.png").string();
  ASSERT_TRUE(drawer->saveScreenshot(path, kWidth, kHeight));
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  in.seekg(0, std::ios::end);
  EXPECT_GT(in.tellg(), 100);
  EXPECT_FALSE(drawer->saveScreenshot("/nonexistent-folder/shot.png", kWidth, kHeight));
}

// What a PNG file holds decodes to the pixels given, top row first: flat areas, a gradient and
// noise (which does not compress), at sizes down to one pixel.
TEST(PngFiles, DecodeToThePixelsWritten) {
  const TempDir dir("tr_png");
  std::mt19937 noise(7);
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {257, 130}, {540, 960}}) {
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &bottomUp[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const bool noisy = x > w / 2 && y < h / 2, flat = y >= h / 2;
        for (int c = 0; c < 4; ++c)
          p[c] = noisy ? uint8_t(noise()) : flat ? uint8_t(40 * c) : uint8_t(x * 3 + y + c);
      }
    const std::string path = (dir / ("p" + std::to_string(w) + ".png")).string();
    std::string error;
    ASSERT_TRUE(writePng(path, w, h, bottomUp, error)) << error;
    int rw = 0, rh = 0, channels = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> read(stbi_load(path.c_str(), &rw, &rh, &channels, 4),
                                                   stbi_image_free);
    ASSERT_TRUE(read) << w << "x" << h << ": " << stbi_failure_reason();
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    EXPECT_EQ(channels, 4);
    const size_t row = size_t(w) * 4;
    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
      wrong += std::memcmp(read.get() + size_t(y) * row, &bottomUp[size_t(h - 1 - y) * row], row)
                   ? 1
                   : 0;
    EXPECT_EQ(wrong, 0u) << "rows differ in " << w << "x" << h;
  }
  std::string error;
  EXPECT_FALSE(writePng((dir / "none.png").string(), 0, 4, {}, error));
  EXPECT_FALSE(error.empty());
}

// The phone path: every built-in shader builds and draws under OpenGL ES 3.0.
class GlesDrawing : public GlFixture {
 public:
  static void SetUpTestSuite() { createContext(OffscreenGl::Api::Es30); }
};

TEST_F(GlesDrawing, MeshesParticlesImagesAndTextDraw) {
  Camera* cam = nullptr;
  build([&](Scene& s) {
    cam = &addCamera(s, {0, 2, -6}, {0, 0.5f, 0});
    s.createObject("Sun")->addComponent<DirectionalLight>()->transform().setRotation(
        fromEuler({60, 20, 0}));
    addMesh(s, "Lit", makeBoxMesh(s.assets(), "Box"), {-1.5f, 0.5f, 0},
            makeMaterial(s, "standard", {0.9f, 0.1f, 0.1f, 1}));
    addMesh(s, "Flat", makeQuadMesh(s.assets(), "Quad"), {1.5f, 0.5f, 0},
            makeMaterial(s, "unlit", {0, 1, 0, 1}));
    // Textured, large and two-sided: the variants of the lighter path.
    Texture& grey = s.assets().create<Texture>("Grey", 4, 4);
    paintStripes(grey, 2, vec4(0.7f), vec4(0.6f), false, 0);
    Material& ground = makeMaterial(s, "standard", vec4(1));
    ground.setMainTexture(grey);
    addMesh(s, "Ground", makePlaneMesh(s.assets(), "Ground", {40, 40}), {0, -0.01f, 0}, ground);
    Material& card = makeMaterial(s, "standard", {0.2f, 0.5f, 1, 1});
    card.setMainTexture(grey);
    card.setFloat("_Cull", 0);
    addMesh(s, "Card", makeQuadMesh(s.assets(), "Card"), {-1.5f, 2, 1}, card)
        .transform()
        .setRotation(angleAxis(180, kUp));
    auto* ps = s.createObject("Glow")->addComponent<ParticleSystem>();
    ps->startSpeed = ps->gravity = 0;
    ps->startSize = ps->endSize = 0.8f;
    ps->transform().setPosition({0, 3, 0});
    GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* img = s.createObject("Image", &canvas->transform());
    img->transform().setLocalPosition({200, 1700, 0});
    img->addComponent<UIRect>()->size = {300, 200};
    img->addComponent<Image>()->color = {0, 0, 1, 1};
    GameObject* label = s.createObject("Label", &canvas->transform());
    label->transform().setLocalPosition({540, 300, 0});
    label->addComponent<UIRect>()->size = {1000, 200};
    label->addComponent<Text>()->initialText("GLES");
  });
  for (bool light : {false, true}) {
    renderer().setLightShading(light);
    render();
    EXPECT_GT(pixel(vec2(cam->worldToScreenPoint({0, 0, -3}))).g, 0.2f) << light;
    const vec4 back = pixel(vec2(cam->worldToScreenPoint({-1.5f, 2, 1})));
    EXPECT_GT(back.b, 0.2f) << light;
    EXPECT_GT(back.b, back.r * 1.5f) << light;
  }
  EXPECT_GT(pixel(vec2(cam->worldToScreenPoint({-1.5f, 0.5f, 0}))).r, 0.4f);
  EXPECT_GT(pixel(vec2(cam->worldToScreenPoint({1.5f, 0.5f, 0}))).g, 0.95f);
  EXPECT_GT(pixel(vec2(cam->worldToScreenPoint({0, 3, 0}))).r, 0.5f);
  EXPECT_GT(pixel(int(200 * kWidth / 1080.f), int(1700 * kHeight / 1920.f)).b, 0.95f);
  int bright = 0;
  for (int y = 60; y < 90; ++y)
    for (int x = 0; x < kWidth; ++x) bright += pixel(x, y).r > 0.8f && pixel(x, y).b > 0.8f;
  EXPECT_GT(bright, 30);
}

}  // namespace
}  // namespace tr::test
