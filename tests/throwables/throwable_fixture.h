#pragma once
// A small flight for the throwable tests: a controller with the effect and sound templates, and
// a thrown set (a floating body without gravity, two parts, the first with a cracked version, and
// 14 glass pieces) carrying the component under test. Contacts are fed to the component as
// reports built here, and the real frame loop runs the impact routines.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/vibration_device.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "tests/support/game_flow_fixture.h"

namespace tr::test {

class ThrowableFixture : public GameFlowFixture {
 protected:
  GameManager* gm = nullptr;
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  GameObject* ground = nullptr;
  GameObject* zone = nullptr;  // a multiplier zone, "4"
  std::vector<GameObject*> parts, glass;
  GameObject* cracked = nullptr;  // the first part's cracked version
  PhysicsMaterial* surface = nullptr;
  Material* look = nullptr;
  std::vector<Ref<Texture>> textures;

  // Builds the flight with component T on the thrown set; `tune` fills T's scene data.
  // Loading again replaces the flight with a fresh one.
  template <class T>
  T* load(float energy = 0.5f, std::function<void(T&)> tune = {}) {
    T* component = nullptr;
    builder_ = [&](Scene& s) {
      build(s, energy);
      component = root->addComponent<T>();
      if (tune) tune(*component);
    };
    if (!registered_) engine.addScene("flight", [this](Scene& s) { builder_(s); });
    registered_ = true;
    engine.loadScene(0);
    engine.runFrame(kFrame);
    builder_ = {};
    return component;
  }

  // The kinds' usual scene data.
  template <class T>
  void giveLook(T& c) {
    c.physicsmaterial = surface;
    c.ObjMaterial = look;
    c.DamagedTexture = textures;
  }

  // A report of a contact on `part` at `speed` (straight up), from the ground unless `other`.
  Collision hit(GameObject* part, float speed, GameObject* other = nullptr) {
    Collision c;
    c.gameObject = other ? other : ground;
    ContactPoint p;
    p.point = part ? part->transform().position() : vec3(0);
    p.normal = kUp;
    if (part) p.thisCollider = part->getComponent<MeshCollider>();
    c.contacts.push_back(p);
    c.relativeVelocity = vec3(0, speed, 0);
    return c;
  }

  // Runs frames until `counter` moves (the impact routine waits 0.1 s of real time).
  bool untilStep(const int& counter, int maxFrames = 30) {
    const int before = counter;
    for (int i = 0; i < maxFrames && counter == before; ++i) engine.runFrame(kFrame);
    return counter != before;
  }

  // How many objects named `name` (copies keep their template's name) `action` creates.
  template <class F>
  int spawned(const std::string& name, F&& action) {
    auto ids = [&] {
      std::set<std::pair<uint32_t, uint32_t>> out;
      for (auto& go : engine.scene()->objects())
        if (go && go->name == name) out.insert({go->id().index, go->id().generation});
      return out;
    };
    const auto before = ids();
    action();
    int n = 0;
    for (const auto& id : ids()) n += before.count(id) == 0;
    return n;
  }
  // Live copies of a template, counted by the name copies keep.
  int copies(const std::string& name) const {
    int n = 0;
    for (auto& go : engine.scene()->objects())
      if (go && !go->destroyed() && go->name == name) ++n;
    return n;
  }
  int textureIndex() const {
    for (size_t i = 0; i < textures.size(); ++i)
      if (look->mainTexture() == textures[i]) return static_cast<int>(i);
    return -1;
  }
  bool loose(GameObject* piece) const {
    return &piece->transform().parent()->gameObject() == &gm->EmptyGameobject->gameObject() &&
           piece->getComponent<Rigidbody>() != nullptr;
  }

 private:
  std::function<void(Scene&)> builder_;
  bool registered_ = false;

  void build(Scene& s, float energy) {
    parts.clear();
    glass.clear();
    textures.clear();
    GameObject* manager = s.createObject("Game Manager");
    gm = manager->addComponent<GameManager>();
    gm->energyvalue = energy;
    gm->EmptyGameobject = s.createObject("Empty")->transform();

    auto particle = [&](const char* name) {
      GameObject* t = s.createTemplate(name);
      return Ref<ParticleSystem>(t->addComponent<ParticleSystem>());
    };
    gm->SparkPraticle = particle("Spark");
    gm->DustPraticle = particle("Dust");
    gm->GlassPraticle = particle("Glass Burst");
    GameObject* emitter = s.createTemplate("Sound Emitter");
    emitter->addComponent<AudioSource>();
    gm->AudioSourcePrefab = emitter;
    auto clip = [&](const char* name, int samples) {
      AudioClip& c = s.assets().create<AudioClip>(name);
      c.samples.assign(static_cast<size_t>(samples), 0.f);
      return Ref<AudioClip>(c);
    };
    gm->GlassCrackClip = clip("Glass Crack", 22050);  // 0.5 s
    gm->SoundCollision = {clip("Thud", 4410), clip("Clank", 4410)};

    surface = &s.assets().create<PhysicsMaterial>("Surface");
    look = &s.assets().create<Material>("Look");
    for (int i = 0; i < 4; ++i)
      textures.push_back(s.assets().create<Texture>("Damage " + std::to_string(i)));

    Mesh& cube = MeshBuilder().box(vec3(0.2f)).build(s.assets(), "Part Cube");
    ground = s.createObject("Ground");
    root = s.createObject("Thrown");
    root->transform().setPosition({0, 5, 0});
    body = root->addComponent<Rigidbody>();
    body->useGravity = false;
    for (int i = 0; i < 2; ++i) {
      GameObject* part = s.createObject("Part " + std::to_string(i), &root->transform());
      part->transform().setLocalPosition({i == 0 ? -0.3f : 0.3f, 0, 0});
      part->tag = "Object Parts";
      auto* collider = part->addComponent<MeshCollider>();
      collider->sharedMesh = cube;
      part->addComponent<MeshFilter>()->sharedMesh = cube;
      part->addComponent<MeshRenderer>()->material = look;
      parts.push_back(part);
    }
    cracked = s.createObject("Part 0 Cracked", &parts[0]->transform());
    cracked->setActive(false);
    for (int i = 0; i < 14; ++i) {
      GameObject* piece = s.createObject("Glass Parts", &root->transform());
      piece->transform().setLocalPosition({0, 0.3f, 0.05f * static_cast<float>(i)});
      glass.push_back(piece);
    }
    zone = s.createObject("4");
    zone->tag = "Xx";
    zone->transform().setPosition({0, 0, 30});
    zone->addComponent<BoxCollider>()->trigger = true;
  }
};

}  // namespace tr::test
