#include "scenes/scene_registry.h"

#include "scenes/effects_gallery.h"
#include "scenes/game_scene.h"
#include "scenes/sandbox_scene.h"

#include <array>

#include "platform/audio/audio_source.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace tr {

namespace {

// A unit cube, flat-shaded: four vertices a face.
Mesh& cubeMesh(Assets& assets) {
  return assets.findOrCreate<Mesh>("Cube", [](Mesh& m) {
    const std::array<vec3, 6> normals{vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0),
                                      vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1)};
    std::vector<vec3> v, n;
    std::vector<vec2> uv;
    std::vector<uint32_t> idx;
    for (vec3 nrm : normals) {
      vec3 a = std::abs(nrm.y) > 0.5f ? vec3(1, 0, 0) : vec3(0, 1, 0);
      vec3 b = glm::cross(nrm, a);
      auto base = static_cast<uint32_t>(v.size());
      for (vec2 c : {vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, 1)}) {
        v.push_back(0.5f * (nrm + c.x * a + c.y * b));
        n.push_back(nrm);
        uv.push_back(c * 0.5f + 0.5f);
      }
      // Front faces: cross(v1 - v0, v2 - v0) points out, the meshes' shared convention.
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
    }
    m.setVertices(std::move(v));
    m.setNormals(std::move(n));
    m.setUVs(std::move(uv));
    m.setIndices(std::move(idx));
    m.recalculateBounds();
  });
}

// Until the game's scenes are in: a camera over a floor and a few boxes.
void buildPlaceholder(Scene& s) {
  Engine& engine = s.engine();
  GameObject* cam = s.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>();
  cam->addComponent<AudioListener>();
  cam->transform().setPosition({0, 4, -8});
  cam->transform().setRotation(glm::angleAxis(glm::radians(20.f), vec3(1, 0, 0)));

  s.createObject("Sun")->addComponent<DirectionalLight>();
  s.find("Sun")->transform().setRotation(glm::angleAxis(glm::radians(50.f), vec3(1, 0.3f, 0)));

  Mesh& cube = cubeMesh(engine.assets());
  auto box = [&](const char* name, vec3 pos, vec3 scale, vec4 colour) {
    GameObject* go = s.createObject(name);
    go->transform().setPosition(pos);
    go->transform().setLocalScale(scale);
    go->addComponent<MeshFilter>()->sharedMesh = &cube;
    auto& mat = s.assets().create<Material>(std::string(name) + " Material");
    mat.setColor(colour);
    go->addComponent<MeshRenderer>()->material = &mat;
  };
  box("Floor", {0, -0.5f, 4}, {8, 1, 16}, {0.55f, 0.6f, 0.65f, 1});
  box("Box A", {-2, 0.5f, 2}, {1, 1, 1}, {0.9f, 0.35f, 0.3f, 1});
  box("Box B", {0, 0.75f, 4}, {1.5f, 1.5f, 1.5f}, {0.3f, 0.7f, 0.4f, 1});
  box("Box C", {2, 0.5f, 6}, {1, 1, 1}, {0.3f, 0.45f, 0.9f, 1});
  engine.log().write("Placeholder scene loaded");
}

}  // namespace

void registerGameScenes(Engine& engine) {
  registerGameScene(engine);  // build index 0
  engine.addScene("Placeholder", buildPlaceholder);
  engine.addScene("Sandbox", buildSandboxScene);            // build index 2
  engine.addScene("Effects Gallery", buildEffectsGallery);  // build index 3
}
int sandboxSceneIndex() { return 2; }
int effectsSceneIndex() { return 3; }

}  // namespace tr
