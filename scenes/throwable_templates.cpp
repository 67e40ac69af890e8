#include "scenes/throwable_templates.h"

#include <algorithm>

#include "game/game_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/texture_builders.h"
#include "scenes/scene_kit.h"
#include "throwables/barrel_behaviour.h"
#include "throwables/cpu_behaviour.h"
#include "throwables/retro_tv_behaviour.h"
#include "throwables/tijori_behaviour.h"

namespace tr {

namespace {

constexpr int kDamageSteps = 4;  // intact plus three stages
constexpr int kGlassPieces = 14;

std::vector<Ref<MeshCollider>> partColliders(const ThrowableKit& kit) {
  std::vector<Ref<MeshCollider>> out;
  for (const Ref<GameObject>& part : kit.parts)
    if (part)
      if (auto* collider = part->getComponent<MeshCollider>()) out.emplace_back(collider);
  return out;
}

// A kind that shows its damage: its surface, its damage material and the textures it steps
// through.
template <class T>
T& addDamaged(const ThrowableKit& kit) {
  T& c = *kit.thrown->addComponent<T>();
  c.physicsmaterial = kit.physicsMaterial;
  c.ObjMaterial = kit.damageMaterial;
  c.DamagedTexture = kit.damageTextures;
  return c;
}

struct Look {
  const char* name;
  vec4 color;
  vec4 dark;
};

// Damage textures over a base surface: entry 0 clean, then more and more cracks and scuffs.
// `crackColor`: darker than a light surface, lighter than a dark one. `trim`, when opaque, edges
// every face with a band of it.
std::vector<Ref<Texture>> damageTextures(Scene& s, const std::string& name, vec4 base, vec4 grain,
                                         uint32_t seed,
                                         vec4 crackColor = vec4(0.08f, 0.08f, 0.1f, 0.9f),
                                         vec4 trim = vec4(0)) {
  std::vector<Ref<Texture>> out;
  out.reserve(kDamageSteps);
  for (int i = 0; i < kDamageSteps; ++i) {
    out.push_back(
        &kit::texture(s, name + " Damage " + std::to_string(i), 128, 128, [&](Texture& t) {
          paintNoise(t, seed, 6, base, grain, 3);
          if (trim.a > 0) {
            constexpr int kBand = 7;  // texels of 128
            for (int y = 0; y < 128; ++y)
              for (int x = 0; x < 128; ++x)
                if (std::min({x, y, 127 - x, 127 - y}) < kBand)
                  t.setPixel(x, y, glm::mix(t.pixel(x, y), trim, trim.a));
          }
          if (i == 0) return;
          // Cracks painted onto a copy of the surface.
          Texture cracks(128, 128);
          paintCracks(cracks, seed + static_cast<uint32_t>(i),
                      static_cast<float>(i) / (kDamageSteps - 1), crackColor);
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
              vec4 c = cracks.pixel(x, y);
              vec4 p = t.pixel(x, y);
              t.setPixel(x, y, vec4(glm::mix(vec3(p), vec3(c), c.a), 1));
            }
        }));
  }
  return out;
}

// A part of a thrown copy: drawn, with a convex mesh collider; `cracked` adds its cracked
// version (the same shape, darker and a little sunken, with a collider of its own) as its first
// child, inactive.
GameObject* part(Scene& s, ThrowableKit& kitOut, Transform& parent, const std::string& name,
                 Mesh& m, Material& mat, vec3 pos, bool cracked, bool collide) {
  GameObject* go = kit::drawn(s, name, &parent, m, mat, pos);
  if (collide) {
    auto* collider = go->addComponent<MeshCollider>();
    collider->sharedMesh = &m;
    collider->material = kitOut.physicsMaterial;
    kitOut.parts.push_back(go);
  }
  if (cracked) {
    Material& broken =
        kit::material(s, name + " Cracked", mat.color() * vec4(0.55f, 0.55f, 0.55f, 1),
                      kitOut.damageTextures.back().get());
    GameObject* c = kit::drawn(s, name + " Cracked", &go->transform(), m, broken);
    c->transform().setLocalScale(vec3(0.96f));
    if (collide) {
      // The cracked version takes over the part's shape, or a body whose big parts have all
      // cracked would keep only its small ones and sink through the ground.
      auto* shape = c->addComponent<MeshCollider>();
      shape->sharedMesh = &m;
      shape->material = kitOut.physicsMaterial;
    }
    c->setActive(false);
  }
  return go;
}

// The main body's collider sits on the thrown copy's own scene object, not on a part: parts may
// come off (and a part set loose turns into a trigger that falls through the ground), but the
// body itself stays whole, so the object always keeps a shape to land and rest on.
void mainBody(GameObject& root, ThrowableKit& k, vec3 size, vec3 center) {
  auto* box = root.addComponent<BoxCollider>();
  box->size = size;
  box->center = center;
  box->material = k.physicsMaterial;
}

struct Pair {
  GameObject* held;
  GameObject* thrown;
};

// How a thrown copy's body flies. The launch and the bounce pushes are fixed impulses, so the
// mass sets how far they carry, and the drag how soon a long throw slows down: tuned headless so
// that every kind comes to rest in zone 1 at energy 0, about zone 5 at 0.5 and in zone 10 at full
// energy (see the level scenario tests). The computer case never changes its drag in flight, so it
// carries more from the start; the safe's pushes lift twice as high, so it is the heaviest. The
// angular drag calms the launch spin, so bounces stay mostly straight down the zones.
struct Body {
  float mass;         // kg
  float drag;         // 1/s
  float angularDrag;  // 1/s
};
constexpr Body kTelevisionBody{3.4f, 0.2f, 0.8f};
constexpr Body kComputerCaseBody{3.6f, 0.4f, 0.8f};
constexpr Body kBarrelBody{4.4f, 0.2f, 0.8f};
constexpr Body kSafeBody{5.5f, 0.15f, 1};

// Builds the same shapes twice: for the held copy (look only) and the thrown copy (physics).
template <class Shape>
Pair twoCopies(Scene& s, ThrowableKit& k, const std::string& name, Body settings, Shape&& shape) {
  GameObject* held = s.createTemplate(name + " (Held)");
  GameObject* thrown = s.createTemplate(name);
  shape(*held, false);
  shape(*thrown, true);
  auto* body = thrown->addComponent<Rigidbody>();
  body->isKinematic = true;  // rides with the runner until the release
  body->mass = settings.mass;
  body->drag = settings.drag;
  body->angularDrag = settings.angularDrag;
  k.held = held;
  k.thrown = thrown;
  return {held, thrown};
}

PhysicsMaterial& physicsMaterial(Scene& s, const std::string& name, float bounce, float friction) {
  PhysicsMaterial& m = s.assets().create<PhysicsMaterial>(name);
  m.bounciness = bounce;
  m.dynamicFriction = friction;
  m.staticFriction = friction;
  return m;
}

ThrowableKit television(Scene& s) {
  ThrowableKit k;
  const vec4 wood{0.55f, 0.33f, 0.17f, 1};
  k.damageTextures = damageTextures(s, "Television", wood, wood * vec4(0.7f, 0.7f, 0.7f, 1), 11);
  Material& body = kit::material(s, "Television Body", vec4(1), k.damageTextures[0].get());
  k.damageMaterial = &body;
  Material& bezel = kit::material(s, "Television Bezel", {0.16f, 0.16f, 0.18f, 1});
  Material& glass = kit::material(s, "Television Glass", {0.45f, 0.75f, 0.85f, 0.85f});
  glass.renderQueue = 3000;
  Material& metal = kit::material(s, "Television Metal", {0.75f, 0.75f, 0.78f, 1});
  k.physicsMaterial = &physicsMaterial(s, "Television Surface", 0.35f, 0.5f);

  Mesh& cabinet = kit::mesh(s, "Television Cabinet", [](MeshBuilder& b) {
    b.roundedBox({0.9f, 0.7f, 0.6f}, 0.06f, 2);
  });
  Mesh& front = kit::mesh(s, "Television Bezel", [](MeshBuilder& b) {
    b.box({0.66f, 0.5f, 0.04f})
        .box({0.14f, 0.5f, 0.04f}, place({0.39f, 0, 0}), {0.3f, 0.3f, 0.3f, 1});
  });
  Mesh& knob = kit::mesh(s, "Television Knob", [](MeshBuilder& b) {
    b.cylinder(0.035f, 0.05f, 12, true, place({0, 0, 0}, angleAxis(90, kRight)));
  });
  Mesh& antenna = kit::mesh(s, "Television Antenna", [](MeshBuilder& b) {
    b.cylinder(0.012f, 0.45f, 8);
    b.sphere(0.025f, 8, 6, place({0, 0.23f, 0}));
  });
  Mesh& pane = kit::mesh(s, "Television Glass Piece", [](MeshBuilder& b) {
    b.box({0.085f, 0.24f, 0.02f});
  });

  twoCopies(s, k, "Retro TV", kTelevisionBody, [&](GameObject& root, bool physical) {
    Transform& r = root.transform();
    part(s, k, r, "Cabinet", cabinet, body, {0, 0.35f, 0}, false, false);
    if (physical) mainBody(root, k, {0.9f, 0.7f, 0.6f}, {0, 0.35f, 0});
    part(s, k, r, "Bezel", front, bezel, {-0.06f, 0.35f, -0.31f}, physical, physical);
    part(s, k, r, "Knob Top", knob, metal, {0.33f, 0.45f, -0.34f}, false, physical);
    part(s, k, r, "Knob Bottom", knob, metal, {0.33f, 0.3f, -0.34f}, false, physical);
    GameObject* left =
        part(s, k, r, "Antenna Left", antenna, metal, {-0.1f, 0.88f, 0.05f}, false, physical);
    left->transform().setLocalRotation(angleAxis(25, kForward));
    GameObject* right =
        part(s, k, r, "Antenna Right", antenna, metal, {0.1f, 0.88f, 0.05f}, false, physical);
    right->transform().setLocalRotation(angleAxis(-25, kForward));
    // The screen: 14 panes of glass, two rows of seven, that break loose.
    for (int i = 0; i < kGlassPieces; ++i) {
      const float x = -0.32f + 0.5f * 0.085f + static_cast<float>(i % 7) * 0.0857f;
      const float y = 0.35f + (i < 7 ? 0.12f : -0.12f);
      GameObject* g = kit::drawn(s, "Glass Parts", &r, pane, glass, {x - 0.06f + 0.03f, y, -0.34f});
      if (physical) {
        auto* box = g->addComponent<BoxCollider>();
        box->size = {0.085f, 0.24f, 0.02f};
        box->material = k.physicsMaterial;
        k.glassPieces.push_back(g);
      }
    }
  });
  k.addBehaviour = [](const ThrowableKit& kit) {
    auto& tv = addDamaged<RetroTVBehaviour>(kit);
    // The runner's body touches the set while it is carried; that is no impact.
    tv.AvoidCollision = "Runner";
    tv.GlassParts = kit.glassPieces;
    tv.AllParts = partColliders(kit);
  };
  return k;
}

ThrowableKit computerCase(Scene& s) {
  ThrowableKit k;
  // A graphite tower with a lit orange trim and silver drive bays: a pale case vanished against
  // the pale track. Its cracks show light, as scratched paint does on dark metal.
  const vec4 graphite{0.28f, 0.31f, 0.38f, 1};
  k.damageTextures =
      damageTextures(s, "Computer Case", graphite, graphite * vec4(0.75f, 0.75f, 0.75f, 1), 23,
                     vec4(0.78f, 0.8f, 0.84f, 0.9f), vec4(1, 0.55f, 0.15f, 1));
  Material& shell = kit::material(s, "Computer Case Shell", vec4(1), k.damageTextures[0].get());
  k.damageMaterial = &shell;
  Material& silver = kit::material(s, "Computer Case Bays", {0.72f, 0.74f, 0.78f, 1});
  Material& led = kit::material(s, "Computer Case Light", {0.2f, 0.95f, 0.3f, 1}, nullptr, "unlit");
  k.physicsMaterial = &physicsMaterial(s, "Computer Case Surface", 0.3f, 0.55f);

  Mesh& tower = kit::mesh(s, "Computer Case Tower", [](MeshBuilder& b) {
    b.box({0.36f, 0.8f, 0.72f});
  });
  Mesh& panel = kit::mesh(s, "Computer Case Side Panel", [](MeshBuilder& b) {
    b.box({0.03f, 0.74f, 0.66f});
  });
  Mesh& bay = kit::mesh(s, "Computer Case Drive Bay", [](MeshBuilder& b) {
    b.box({0.3f, 0.09f, 0.03f})
        .box({0.08f, 0.015f, 0.01f}, place({0.06f, 0, -0.02f}), {0.1f, 0.1f, 0.1f, 1});
  });
  Mesh& button = kit::mesh(s, "Computer Case Button", [](MeshBuilder& b) {
    b.box({0.05f, 0.05f, 0.03f});
  });

  twoCopies(s, k, "Computer Case", kComputerCaseBody, [&](GameObject& root, bool physical) {
    Transform& r = root.transform();
    part(s, k, r, "Tower", tower, shell, {0, 0.4f, 0}, false, false);
    if (physical) mainBody(root, k, {0.36f, 0.8f, 0.72f}, {0, 0.4f, 0});
    part(s, k, r, "Side Panel Left", panel, shell, {-0.195f, 0.4f, 0}, physical, physical);
    part(s, k, r, "Side Panel Right", panel, shell, {0.195f, 0.4f, 0}, false, physical);
    for (int i = 0; i < 3; ++i)
      part(s, k, r, "Drive Bay " + std::to_string(i + 1), bay, silver,
           {0, 0.7f - 0.11f * static_cast<float>(i), -0.37f}, false, physical);
    part(s, k, r, "Power Button", button, led, {0, 0.2f, -0.37f}, false, physical);
  });
  for (auto& p : k.parts) p->tag = "Object Parts";
  k.addBehaviour = [](const ThrowableKit& kit) {
    auto* cpu = kit.thrown->addComponent<CPUBehaviour>();
    cpu->physicsmaterial = kit.physicsMaterial;
    cpu->ObjMaterial = kit.damageMaterial;
    cpu->AllParts = partColliders(kit);
  };
  return k;
}

ThrowableKit barrel(Scene& s) {
  ThrowableKit k;
  const vec4 blue{0.15f, 0.35f, 0.7f, 1};
  k.damageTextures = damageTextures(s, "Barrel", blue, blue * vec4(0.75f, 0.75f, 0.75f, 1), 37);
  Material& drum = kit::material(s, "Barrel Drum", vec4(1), k.damageTextures[0].get());
  k.damageMaterial = &drum;
  Material& ring = kit::material(s, "Barrel Rings", {0.7f, 0.7f, 0.72f, 1});
  k.physicsMaterial = &physicsMaterial(s, "Barrel Surface", 0.45f, 0.35f);

  Mesh& shell = kit::mesh(s, "Barrel Drum", [](MeshBuilder& b) { b.cylinder(0.3f, 0.85f, 24); });
  Mesh& hoop = kit::mesh(s, "Barrel Hoop", [](MeshBuilder& b) { b.torus(0.305f, 0.02f, 24, 6); });
  Mesh& lid = kit::mesh(s, "Barrel Lid", [](MeshBuilder& b) { b.cylinder(0.29f, 0.03f, 24); });

  twoCopies(s, k, "Barrel", kBarrelBody, [&](GameObject& root, bool physical) {
    Transform& r = root.transform();
    part(s, k, r, "Drum", shell, drum, {0, 0.43f, 0}, false, physical);
    part(s, k, r, "Lid", lid, ring, {0, 0.87f, 0}, false, physical);
    for (int i = 0; i < 3; ++i)
      part(s, k, r, "Hoop " + std::to_string(i + 1), hoop, ring,
           {0, 0.12f + 0.3f * static_cast<float>(i), 0}, false, false);
  });
  k.addBehaviour = [](const ThrowableKit& kit) { addDamaged<BarrelBehaviour>(kit); };
  return k;
}

ThrowableKit safe(Scene& s) {
  ThrowableKit k;
  const vec4 green{0.22f, 0.32f, 0.26f, 1};
  k.damageTextures = damageTextures(s, "Safe", green, green * vec4(0.7f, 0.7f, 0.7f, 1), 53);
  Material& steel = kit::material(s, "Safe Steel", vec4(1), k.damageTextures[0].get());
  k.damageMaterial = &steel;
  Material& brass = kit::material(s, "Safe Brass", {0.85f, 0.68f, 0.25f, 1});
  k.physicsMaterial = &physicsMaterial(s, "Safe Surface", 0.2f, 0.6f);

  Mesh& boxMesh = kit::mesh(s, "Safe Box", [](MeshBuilder& b) {
    b.roundedBox({0.7f, 0.75f, 0.65f}, 0.04f, 2);
  });
  Mesh& door = kit::mesh(s, "Safe Door", [](MeshBuilder& b) { b.box({0.56f, 0.6f, 0.04f}); });
  Mesh& dial = kit::mesh(s, "Safe Dial", [](MeshBuilder& b) {
    b.cylinder(0.08f, 0.04f, 20, true, place({0, 0, 0}, angleAxis(90, kRight)));
  });
  Mesh& handle = kit::mesh(s, "Safe Handle", [](MeshBuilder& b) {
    b.box({0.04f, 0.18f, 0.04f}).box({0.12f, 0.03f, 0.04f}, place({0, 0.08f, -0.02f}));
  });

  twoCopies(s, k, "Safe", kSafeBody, [&](GameObject& root, bool physical) {
    Transform& r = root.transform();
    part(s, k, r, "Body", boxMesh, steel, {0, 0.375f, 0}, physical, physical);
    part(s, k, r, "Door", door, steel, {0, 0.375f, -0.34f}, physical, physical);
    part(s, k, r, "Dial", dial, brass, {-0.1f, 0.42f, -0.37f}, false, physical);
    part(s, k, r, "Handle", handle, brass, {0.15f, 0.38f, -0.37f}, false, physical);
  });
  k.addBehaviour = [](const ThrowableKit& kit) { addDamaged<TijoriBehaviour>(kit); };
  return k;
}

}  // namespace

std::vector<ThrowableKit> buildThrowableTemplates(Scene& scene, GameManager& gm) {
  // The kinds, in the controller's order.
  constexpr ThrowableKit (*kKinds[])(Scene&) = {safe, television, computerCase, barrel};
  std::vector<ThrowableKit> kits;
  for (auto build : kKinds) kits.push_back(build(scene));
  gm.ThrowableObject.clear();
  for (ThrowableKit& k : kits) gm.ThrowableObject.push_back(ObjectPair{{k.held, k.thrown}});
  return kits;
}

void addThrowableBehaviours(const std::vector<ThrowableKit>& kits) {
  for (const ThrowableKit& kit : kits)
    if (kit.thrown && kit.addBehaviour) kit.addBehaviour(kit);
}

}  // namespace tr
