/*
 * Fills the given scene in one call: camera and sun first, then ground, track, runner, props and
 * particles, and last the canvas, which the caller can turn off. Meshes, materials and textures
 * are created in the scene's asset store, and the objects refer to them, so many props share a few
 * assets. Local lambdas build the repeated pieces. Prop shapes, places, angles and colours come
 * from the loop index alone, so equal counts give equal layouts.
 */
#pragma once
// A demo scene for the renderer's benchmarks and screenshots: a striped track with a runner,
// `objects` props along it (boxes, barrels, balls, rounded crates, cones), a sparkle effect and a
// portrait UI (coin panel, progress bar, radial timer, face, button and labels).

#include <string>

#include "platform/core/camera.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace tr::bench {

inline void buildDemoScene(Scene& s, int objects, bool withUi = true) {
  Assets& a = s.assets();
  GameObject* camGo = s.createObject("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform().setPosition({0, 5.5f, -9});
  camGo->transform().lookAt({0, 1, 6});
  auto* cam = camGo->addComponent<Camera>();
  cam->clearColor = {0.55f, 0.75f, 0.95f, 1};
  cam->fieldOfView = 60;

  GameObject* sun = s.createObject("Sun");
  sun->transform().setRotation(fromEuler({50, -35, 0}));
  auto* light = sun->addComponent<DirectionalLight>();
  light->ambient = {0.42f, 0.45f, 0.55f};

  // Without a texture the main texture is left unset and the colour alone tints the surface.
  auto material = [&](const std::string& name, vec4 colour, Texture* tex = nullptr,
                      float gloss = 0.3f) -> Material& {
    Material& m = a.create<Material>(name);
    m.setColor(colour);
    m.setFloat("_Glossiness", gloss);
    if (tex) m.setMainTexture(*tex);
    return m;
  };
  // An object needs both components to count as drawn: the probe benchmark skips one that lacks
  // either. The default rotation is the identity, as glm takes w first.
  auto place = [&](const std::string& name, Mesh& mesh, Material& m, vec3 at,
                   quat rot = quat(1, 0, 0, 0)) {
    GameObject* go = s.createObject(name);
    go->transform().setPositionAndRotation(at, rot);
    go->addComponent<MeshFilter>()->sharedMesh = mesh;
    go->addComponent<MeshRenderer>()->material = m;
    return go;
  };

  Texture& stripes = a.create<Texture>("Track Stripes", 64, 256);
  paintStripes(stripes, 8, {0.93f, 0.93f, 0.95f, 1}, {0.78f, 0.8f, 0.86f, 1}, false, 0.05f);
  Texture& grass = a.create<Texture>("Grass", 128, 128);
  paintNoise(grass, 4, 6, {0.35f, 0.62f, 0.3f, 1}, {0.5f, 0.78f, 0.38f, 1});
  Material& track = material("Track", vec4(1), &stripes, 0.1f);
  // The colour setter carries a plain vec4 here: tiling in the first two values, offset in the
  // last two.
  track.setColor("_MainTex_ST", vec4(1, 20, 0, 0));
  Material& ground = material("Ground", vec4(1), &grass, 0.05f);
  ground.setColor("_MainTex_ST", vec4(8, 40, 0, 0));
  // The ground lies 0.01 below the track, as two surfaces at the same height would flicker where
  // they overlap.
  place("Ground", makePlaneMesh(a, "Ground", {120, 600}), ground, {0, -0.01f, 250});
  place("Track", makePlaneMesh(a, "Track", {8, 600}), track, {0, 0, 250});

  // The runner: boxes merged into one mesh with vertex colours.
  MeshBuilder runner;
  const vec4 shirt{0.95f, 0.35f, 0.25f, 1}, skin{1, 0.8f, 0.62f, 1}, jeans{0.2f, 0.3f, 0.6f, 1};
  // The parts overlap slightly so no gaps show: the torso spans 0.85 to 1.65 and the head starts
  // at 1.64. The tr:: prefix is needed because the local lambda hides the namespace's function of
  // the same name.
  runner.roundedBox({0.7f, 0.8f, 0.4f}, 0.12f, 2, tr::place({0, 1.25f, 0}), shirt)
      .sphere(0.26f, 16, 10, tr::place({0, 1.9f, 0}), skin)
      .capsule(0.13f, 0.9f, 10, 6, tr::place({-0.18f, 0.45f, 0}), jeans)
      .capsule(0.13f, 0.9f, 10, 6, tr::place({0.18f, 0.45f, 0}), jeans)
      .capsule(0.1f, 0.75f, 10, 6, tr::place({-0.47f, 1.25f, 0}, angleAxis(-15, kForward)), skin)
      .capsule(0.1f, 0.75f, 10, 6, tr::place({0.47f, 1.25f, 0}, angleAxis(15, kForward)), skin);
  place("Runner", runner.build(a, "Runner"), material("Runner", vec4(1), nullptr, 0.4f), {0, 0, 0});

  Mesh& box = makeBoxMesh(a, "Box");
  Mesh& barrel = makeCylinderMesh(a, "Barrel", 0.45f, 1.1f);
  Mesh& ball = makeSphereMesh(a, "Ball", 0.5f);
  Mesh& crate = MeshBuilder().roundedBox(vec3(1), 0.12f, 2).build(a, "Crate");
  Mesh& cone = MeshBuilder().cone(0.4f, 1, 20).build(a, "Cone");
  // Shapes and the heights in the loop below share one index, so a change of order or number must
  // be made in both, and in the fives of the loop's arithmetic.
  Mesh* shapes[5] = {&box, &barrel, &ball, &crate, &cone};
  const vec4 palette[5] = {{0.98f, 0.76f, 0.2f, 1},
                           {0.3f, 0.7f, 0.95f, 1},
                           {0.95f, 0.4f, 0.55f, 1},
                           {0.55f, 0.85f, 0.45f, 1},
                           {1, 0.55f, 0.2f, 1}};
  Material* mats[5];
  for (int i = 0; i < 5; ++i)
    mats[i] = &material("Prop " + std::to_string(i), palette[i], nullptr, 0.5f);
  for (int i = 0; i < objects; ++i) {
    // Five props make a row, one of each shape. Since 7 and 5 share no factor, a row fills each
    // lane once: i = 0 to 4 gives x = -3.2, 0, 3.2, -1.6, 1.6. Each shape keeps its lane in later
    // rows.
    const int kind = i % 5;
    const float row = float(i / 5);
    const float x = (float((i * 7) % 5) - 2) * 1.6f;
    const float heights[5] = {0.5f, 0.55f, 0.5f, 0.5f, 0.5f};
    // The colour shifts by one each row, so boxes take material 0, then 1, while a row still shows
    // all five. With 200 props the last row is 39, at z = 6 + 39 * 3.2 = 130.8.
    place("Prop " + std::to_string(i), *shapes[kind], *mats[(i / 5 + kind) % 5],
          {x, heights[kind], 6 + row * 3.2f}, angleAxis(float((i * 37) % 90), kUp));
  }

  GameObject* sparkGo = s.createObject("Sparkles");
  sparkGo->transform().setPosition({0, 1.2f, 4});
  auto* sparks = sparkGo->addComponent<ParticleSystem>();
  sparks->burstCount = 40;
  sparks->ratePerSecond = 30;
  sparks->loop = true;
  sparks->additive = true;
  sparks->startColor = {1, 0.85f, 0.3f, 1};
  // Zero alpha at the end lets particles fade out instead of vanishing at once.
  sparks->endColor = {1, 0.4f, 0.1f, 0};
  sparks->startSize = 0.35f;
  sparks->lifetime = 1.2f;

  // All meshes are placed by now, so a caller comparing mesh drawing alone loses nothing but the
  // canvas.
  if (!withUi) return;
  GameObject* canvasGo = s.createObject("Canvas");
  canvasGo->addComponent<Canvas>();
  Transform& canvas = canvasGo->transform();
  // Positions are relative to the parent, so {0, 0} puts a child at its parent's own position.
  auto element = [&](const std::string& name, Transform& parent, vec2 pos,
                     vec2 size) -> GameObject& {
    GameObject* go = s.createObject(name, &parent);
    go->transform().setLocalPosition(vec3(pos, 0));
    go->addComponent<UIRect>()->size = size;
    return *go;
  };
  // Painted white so that one texture serves the coin panel, the bar's back and the button, each
  // tinted by its image colour.
  Texture& panel = a.create<Texture>("Panel", 64, 64);
  paintRoundedRect(panel, 28, vec4(1));
  Texture& ring = a.create<Texture>("Ring", 128, 128);
  paintCircle(ring, vec4(1), 0);
  Texture& face = a.create<Texture>("Face", 256, 256);
  paintFace(face, 8);

  auto& top = element("Coin Panel", canvas, {540, 1800}, {560, 150});
  auto* topImg = top.addComponent<Image>();
  topImg->sprite = panel;
  topImg->color = {0.1f, 0.12f, 0.2f, 0.75f};
  auto* coins = element("Coins", top.transform(), {0, 0}, {520, 140}).addComponent<Text>();
  coins->initialText("1 234");
  coins->fontSize = 90;

  auto& barBack = element("Progress Back", canvas, {540, 1640}, {800, 44});
  barBack.addComponent<Image>()->sprite = panel;
  barBack.getComponent<Image>()->color = {0, 0, 0, 0.35f};
  // As large as its back, so the unfilled part shows the dark strip: 0.62 of 800 fills 496 units.
  auto* bar = element("Progress", barBack.transform(), {0, 0}, {800, 44}).addComponent<Image>();
  bar->color = {0.35f, 0.85f, 0.4f, 1};
  bar->fill = Image::Fill::Horizontal;
  bar->fillAmount = 0.62f;

  auto* timer = element("Timer", canvas, {140, 1800}, {130, 130}).addComponent<Image>();
  timer->sprite = ring;
  timer->color = {1, 0.8f, 0.2f, 1};
  timer->fill = Image::Fill::Radial360;
  timer->fillAmount = 0.7f;

  element("Face", canvas, {940, 1800}, {150, 150}).addComponent<Image>()->sprite = face;

  auto& button = element("Play Button", canvas, {540, 260}, {640, 170});
  auto* buttonImg = button.addComponent<Image>();
  buttonImg->sprite = panel;
  buttonImg->color = {0.98f, 0.55f, 0.15f, 1};
  // A child of the button, so it moves along with it, while the hint below hangs from the canvas
  // and has to be placed separately.
  auto* label = element("Play Label", button.transform(), {0, 0}, {600, 150}).addComponent<Text>();
  label->initialText("TAP TO THROW");
  label->fontSize = 64;
  auto* hint = element("Hint", canvas, {540, 480}, {1000, 120}).addComponent<Text>();
  hint->initialText("Hold to run, release to throw!");
  hint->fontSize = 54;
  hint->bold = false;
}

}  // namespace tr::bench
