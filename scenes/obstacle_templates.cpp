/*
 * Builds the templates for whatever can stand in a lane: an empty one, eight energy gates and
 * eight blockers. Each gate or blocker starts as a root with a tag, a trigger box and a sound,
 * then gets its ObstacleManager, then its drawn children, and for some a looping motion of one
 * child. That order matters, because the motion and the amount label are stored in the
 * ObstacleManager and its pointer is used without a null check. The finished templates leave in
 * one list with a fixed order.
 */
#include "scenes/obstacle_templates.h"

#include <string>

#include "course/obstacle_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/physics/collider.h"
#include "platform/render/texture_builders.h"
#include "scenes/game_scene.h"
#include "scenes/game_scene_parts.h"
#include "scenes/scene_kit.h"

namespace tr {

namespace {

using Prop = AnimationClip::Property;

// The trigger covers the lane from the ground to above the runner's head.
GameObject* gateRoot(Scene& s, const std::string& name, const char* tag, AudioClip& sound,
                     vec3 triggerSize) {
  GameObject* go = s.createTemplate(name);
  go->tag = tag;
  auto* box = go->addComponent<BoxCollider>();
  box->trigger = true;
  box->size = triggerSize;
  // Raising the centre by half the height puts the bottom of the box at y = 0: a gate 2.4 high has
  // its centre at 1.2 and reaches from 0 to 2.4.
  box->center = {0, triggerSize.y * 0.5f, 0};
  auto* source = go->addComponent<AudioSource>();
  source->clip = &sound;
  source->volume = 0.8f;
  return go;
}

// A looping idle motion of one child, started by the gate after a random delay.
void idle(Scene& s, GameObject& gate, const std::string& name, const std::string& path, Prop prop,
          std::vector<AnimationClip::Key> keys, float length) {
  // The path must be the name the moving part was given in kit::drawn, such as "Arm". Only that
  // child is animated; the trigger box belongs to the root and stays where it is, so the motion
  // does not change where the box lies.
  auto& clip = s.assets().create<AnimationClip>(name);
  clip.length = length;
  clip.loop = true;
  clip.curve(path, prop).keys = std::move(keys);
  auto* player = gate.addComponent<AnimationPlayer>();
  player->clip = clip;
  player->playAutomatically = false;
  // The gate must already have its ObstacleManager here. Both energyGate and blocker add it before
  // anyone calls this.
  gate.getComponent<ObstacleManager>()->ThisAnimation = player;
}

// Makes one energy gate; level is an index from 0 to 3 into the up or down amounts. The amount
// sets the effect, the template's name, the number on the plate and, through the level, the count
// of chevrons.
GameObject* energyGate(Scene& s, int level, bool up) {
  const float value = up ? game_scene::kGateUp[level] : game_scene::kGateDown[level];
  // The cast cuts toward zero, so half is added away from zero first to round both signs alike.
  // For example -0.15 becomes about -15.5 and then -15, and 0.25 becomes 25.5 and then 25.
  const int percent = static_cast<int>(value * 100 + (value < 0 ? -0.5f : 0.5f));
  const std::string name =
      std::string(up ? "Energy Up " : "Energy Down ") + std::to_string(std::abs(percent));
  AudioClip& sound =
      up ? kit::clip(s, "Gate Up",
                     [](AudioClip& c) {
                       const float notes[] = {noteHz(72), noteHz(76), noteHz(79), noteHz(84)};
                       synthArpeggio(c, notes, 0.05f, Wave::Square, 0.3f);
                     })
         : kit::clip(s, "Gate Down",
                     [](AudioClip& c) { synthSweep(c, 520, 140, 0.3f, Wave::Saw, 0.35f); });
  // Narrower than the panel: with the runner's slim body, a runner between two lanes touches at
  // most one energy gate, never a gain and a loss at once.
  GameObject* go = gateRoot(s, name, up ? "Obstacle 1" : "Obstacle 2", sound,
                            {game_scene::kEnergyGateWidth, 2.4f, 0.3f});
  go->addComponent<ObstacleManager>()->effectvalue = value;

  const vec4 tint = up ? vec4(0.2f, 0.85f, 0.4f, 1) : vec4(0.95f, 0.25f, 0.2f, 1);
  // The gates of one way share their looks, so the renderer draws their parts together.
  const std::string way = up ? "Energy Up" : "Energy Down";
  auto shared = [&](const std::string& part, vec4 color, const char* shader) -> Material& {
    // The first gate of a way creates the material and the other three find it by name. The name
    // therefore leaves out the amount, and nothing that differs between levels may be put into
    // these materials.
    if (Material* m = s.assets().find<Material>(way + " " + part)) return *m;
    return kit::material(s, way + " " + part, color, nullptr, shader);
  };
  Material& frame = shared("Frame", tint * vec4(0.7f, 0.7f, 0.7f, 1), "standard");
  Material& panel = shared("Panel", vec4(vec3(tint), 0.45f), "unlit");
  panel.renderQueue = 3000;
  Material& chevron = shared("Sign", vec4(1, 1, 1, 1), "unlit");

  Mesh& posts = kit::mesh(s, "Gate Frame", [](MeshBuilder& b) {
    // The posts' outer faces lie at 0.435 on either side, which is why the crossbar is 0.87 long:
    // it ends flush with them.
    b.box({0.07f, 1.6f, 0.07f}, place({-0.4f, 0.8f, 0}));
    b.box({0.07f, 1.6f, 0.07f}, place({0.4f, 0.8f, 0}));
    b.box({0.87f, 0.07f, 0.07f}, place({0, 1.6f, 0}));
  });
  Mesh& sheet = kit::mesh(s, "Gate Panel", [](MeshBuilder& b) {
    // The posts leave a gap of 0.73, so a sheet 0.74 wide reaches 0.005 into each and shows no
    // slit at the sides.
    b.box({0.74f, 1.5f, 0.02f}, place({0, 0.8f, 0}));
  });
  // Chevrons stacked on the panel, pointing the way the energy goes: one per step of the amount.
  Mesh& sign = kit::mesh(
      s, std::string(up ? "Up" : "Down") + " Chevrons " + std::to_string(level + 1),
      [&](MeshBuilder& b) {
        const float dir = up ? 1.f : -1.f;
        for (int i = 0; i <= level; ++i) {
          const float y = 0.5f + 0.22f * static_cast<float>(i);
          // Two bars make one chevron. For an up gate the left bar turns by 30 degrees and the
          // right by -30, so both rise toward the middle; dir flips the angles and the point faces
          // down. Level 2 stacks three, at heights 0.5, 0.72 and 0.94.
          b.box({0.3f, 0.06f, 0.02f}, place({-0.1f, y, 0}, angleAxis(30 * dir, kForward)));
          b.box({0.3f, 0.06f, 0.02f}, place({0.1f, y, 0}, angleAxis(-30 * dir, kForward)));
        }
      });
  kit::drawn(s, "Frame", &go->transform(), posts, frame);
  kit::drawn(s, "Panel", &go->transform(), sheet, panel);
  // The course runs toward +z, so smaller z is nearer the runner. The panel's front face is at
  // -0.01, the chevrons sit at -0.03 and the amount plate at -0.04, each in front of the last.
  kit::drawn(s, "Sign", &go->transform(), sign, chevron, {0, 0, -0.03f});
  // The amount at the top of the panel, above the chevrons, so the player can weigh one gate
  // against another. It sits on a solid plate: where the rows ahead stand behind one another,
  // the nearest amount hides the ones behind instead of mixing with them.
  Texture& amount = kit::texture(s, name + " Amount", 128, 64, [&](Texture& t) {
    paintRoundedRect(t, 14, vec4(vec3(tint) * 0.55f, 1), 3, vec4(vec3(tint) * 0.3f, 1));
    paintNumber(t, (up ? "+" : "-") + std::to_string(std::abs(percent)), 7, vec4(1),
                vec4(vec3(tint) * 0.3f, 1), 2);
  });
  amount.wrap = Texture::Wrap::Clamp;
  Material& amountLook = kit::material(s, name + " Amount", vec4(1), &amount, "unlit");
  amountLook.renderQueue = 3000;
  // Twice as wide as high, like the 128 by 64 picture, so the digits are not stretched.
  Mesh& board = kit::mesh(s, "Gate Amount Board", [](MeshBuilder& b) { b.quad({0.66f, 0.33f}); });
  go->getComponent<ObstacleManager>()->Label =
      kit::drawn(s, "Amount", &go->transform(), board, amountLook, {0, 1.4f, -0.04f});
  // The bigger bonuses bob to catch the eye.
  if (up && level >= 2)
    idle(s, *go, name + " Idle", "Sign", Prop::LocalPosition,
         {{0, {0, 0, -0.03f}}, {0.4f, {0, 0.08f, -0.03f}}, {0.8f, {0, 0, -0.03f}}}, 0.8f);
  return go;
}

// One recipe under one name for the crates, cones, barrier and sliding block; clang does the same
// for the hurdle, spinning bar, hammer and spikes.
AudioClip& thud(Scene& s) {
  return kit::clip(s, "Obstacle Thud",
                   [](AudioClip& c) { synthNoiseBurst(c, 0.25f, 0.6f, 0.2f, 7); });
}
AudioClip& clang(Scene& s) {
  return kit::clip(s, "Obstacle Clang", [](AudioClip& c) {
    synthTone(c, Tone{380, 180, 0.35f, 0.5f, Wave::Square, Envelope{0.002f, 0.08f, 0.3f, 0.2f}});
  });
}

// Leaves effectvalue as the component sets it, since the kind of a blocker is told by its tag.
GameObject* blocker(Scene& s, const std::string& name, const char* tag, AudioClip& sound,
                    vec3 trigger) {
  GameObject* go = gateRoot(s, name, tag, sound, trigger);
  go->addComponent<ObstacleManager>();
  return go;
}

// Builds five standing blockers, then three moving ones. The order of the push_back calls is the
// order in the final template list.
std::vector<GameObject*> blockers(Scene& s) {
  Material& wood = kit::material(s, "Crate Wood", {0.72f, 0.5f, 0.28f, 1});
  Material& orange = kit::material(s, "Cone Orange", {1, 0.45f, 0.1f, 1});
  Material& white = kit::material(s, "Stripe White", {0.95f, 0.95f, 0.95f, 1});
  Material& steel = kit::material(s, "Obstacle Steel", {0.5f, 0.52f, 0.56f, 1});
  Material& red = kit::material(s, "Obstacle Red", {0.85f, 0.15f, 0.15f, 1});
  Material& yellow = kit::material(s, "Obstacle Yellow", {0.98f, 0.8f, 0.1f, 1});
  std::vector<GameObject*> out;

  // Kind 3: they stand in the lane.
  {
    GameObject* go = blocker(s, "Crate Stack", "Obstacle 3", thud(s), {0.8f, 1.2f, 0.6f});
    Mesh& crate = kit::mesh(s, "Crate", [](MeshBuilder& b) {
      b.box({0.5f, 0.5f, 0.5f}, place({0, 0.25f, 0}));
    });
    kit::drawn(s, "Crate 1", &go->transform(), crate, wood, {-0.16f, 0, 0});
    // The two lower crates overlap by 0.18 in x. The shift of 0.02 in z keeps their front faces
    // from lying in one plane there, which would flicker.
    kit::drawn(s, "Crate 2", &go->transform(), crate, wood, {0.16f, 0, 0.02f});
    kit::drawn(s, "Crate 3", &go->transform(), crate, wood, {0, 0.5f, 0});
    out.push_back(go);
  }
  {
    GameObject* go = blocker(s, "Cone Row", "Obstacle 3", thud(s), {0.8f, 1.f, 0.4f});
    Mesh& cone = kit::mesh(s, "Traffic Cone", [](MeshBuilder& b) {
      b.cone(0.14f, 0.5f, 16, place({0, 0.27f, 0}))
          .box({0.32f, 0.04f, 0.32f}, place({0, 0.02f, 0}));
    });
    for (int i = 0; i < 3; ++i)
      kit::drawn(s, "Cone " + std::to_string(i + 1), &go->transform(), cone, orange,
                 {-0.28f + 0.28f * static_cast<float>(i), 0, 0});
    out.push_back(go);
  }
  {
    GameObject* go = blocker(s, "Hurdle", "Obstacle 3", clang(s), {0.8f, 1.f, 0.3f});
    Mesh& legs = kit::mesh(s, "Hurdle Legs", [](MeshBuilder& b) {
      b.box({0.05f, 0.7f, 0.05f}, place({-0.38f, 0.35f, 0}))
          .box({0.05f, 0.7f, 0.05f}, place({0.38f, 0.35f, 0}));
    });
    Mesh& bar = kit::mesh(s, "Hurdle Bar", [](MeshBuilder& b) {
      // Four pieces 0.2 wide, centred at -0.3, -0.1, 0.1 and 0.3, meet edge to edge and form one
      // bar from -0.4 to 0.4.
      for (int i = 0; i < 4; ++i)
        b.box({0.2f, 0.16f, 0.04f}, place({-0.3f + 0.2f * static_cast<float>(i), 0.62f, 0}),
              vec4(1));
    });
    kit::drawn(s, "Legs", &go->transform(), legs, steel);
    kit::drawn(s, "Bar", &go->transform(), bar, red);
    kit::drawn(s, "Bar Stripes", &go->transform(),
               kit::mesh(s, "Hurdle Stripes",
                         [](MeshBuilder& b) {
                           // Slightly taller and deeper than the bar (0.17 against 0.16, 0.045
                           // against 0.04), so the stripes stand just outside its faces instead of
                           // fighting with them for the same depth.
                           for (int i = 0; i < 4; ++i)
                             b.box({0.08f, 0.17f, 0.045f},
                                   place({-0.3f + 0.2f * static_cast<float>(i), 0.62f, 0}));
                         }),
               white);
    out.push_back(go);
  }
  {
    GameObject* go = blocker(s, "Spinning Bar", "Obstacle 3", clang(s), {0.8f, 1.2f, 0.5f});
    Mesh& post = kit::mesh(s, "Spinner Post", [](MeshBuilder& b) {
      b.cylinder(0.06f, 0.9f, 12, true, place({0, 0.45f, 0}));
    });
    Mesh& arm = kit::mesh(s, "Spinner Arm", [](MeshBuilder& b) { b.box({0.8f, 0.08f, 0.08f}); });
    kit::drawn(s, "Post", &go->transform(), post, steel);
    kit::drawn(s, "Arm", &go->transform(), arm, yellow, {0, 0.85f, 0});
    // The arm's mesh is centred on its own origin, so turning about y spins it around the post.
    // 360 is the same pose as 0, so the loop restarts without a jump.
    idle(s, *go, "Spinning Bar Idle", "Arm", Prop::LocalEuler,
         {{0, {0, 0, 0}}, {0.5f, {0, 180, 0}}, {1, {0, 360, 0}}}, 1);
    out.push_back(go);
  }
  {
    GameObject* go = blocker(s, "Road Barrier", "Obstacle 3", thud(s), {0.8f, 1.f, 0.3f});
    Mesh& barrier = kit::mesh(s, "Barrier Block", [](MeshBuilder& b) {
      b.box({0.8f, 0.55f, 0.22f}, place({0, 0.3f, 0}))
          .box({0.9f, 0.06f, 0.26f}, place({0, 0.03f, 0}));
    });
    kit::drawn(s, "Barrier", &go->transform(), barrier, white);
    kit::drawn(s, "Stripe", &go->transform(),
               kit::mesh(s, "Barrier Stripe",
                         [](MeshBuilder& b) {
                           // Larger than the block by 0.01 in width and depth, so the stripe shows
                           // 0.005 outside it on every side.
                           b.box({0.81f, 0.12f, 0.23f}, place({0, 0.38f, 0}));
                         }),
               red);
    out.push_back(go);
  }

  // Kind 4: they move.
  {
    GameObject* go = blocker(s, "Swinging Hammer", "Obstacle 4", clang(s), {0.8f, 1.6f, 0.6f});
    Mesh& gallows = kit::mesh(s, "Hammer Frame", [](MeshBuilder& b) {
      b.box({0.06f, 1.9f, 0.06f}, place({-0.42f, 0.95f, 0}))
          .box({0.06f, 1.9f, 0.06f}, place({0.42f, 0.95f, 0}));
      b.box({0.9f, 0.06f, 0.06f}, place({0, 1.9f, 0}));
    });
    Mesh& hammer = kit::mesh(s, "Hammer", [](MeshBuilder& b) {
      // The hammer is modelled hanging below its origin, with the top of the handle at y = 0.
      // Placed at 1.88, just inside the crossbar, it swings from there; a mesh centred on itself
      // would spin about its middle.
      b.box({0.04f, 1.1f, 0.04f}, place({0, -0.55f, 0}))
          .box({0.22f, 0.22f, 0.4f}, place({0, -1.15f, 0}));
    });
    kit::drawn(s, "Frame", &go->transform(), gallows, steel);
    kit::drawn(s, "Hammer", &go->transform(), hammer, red, {0, 1.88f, 0});
    idle(s, *go, "Swinging Hammer Idle", "Hammer", Prop::LocalEuler,
         {{0, {0, 0, 40}}, {0.6f, {0, 0, -40}}, {1.2f, {0, 0, 40}}}, 1.2f);
    out.push_back(go);
  }
  {
    GameObject* go = blocker(s, "Sliding Block", "Obstacle 4", thud(s), {0.8f, 1.f, 0.5f});
    Mesh& block = kit::mesh(s, "Slider Block", [](MeshBuilder& b) {
      b.roundedBox({0.45f, 0.6f, 0.45f}, 0.05f, 2, place({0, 0.3f, 0}));
    });
    kit::drawn(s, "Block", &go->transform(), block, yellow);
    // The block is 0.45 wide and slides 0.2 each way, so it sweeps from -0.425 to 0.425, about the
    // width of the still trigger, which spans -0.4 to 0.4.
    idle(s, *go, "Sliding Block Idle", "Block", Prop::LocalPosition,
         {{0, {-0.2f, 0, 0}}, {0.7f, {0.2f, 0, 0}}, {1.4f, {-0.2f, 0, 0}}}, 1.4f);
    out.push_back(go);
  }
  {
    GameObject* go = blocker(s, "Spike Strip", "Obstacle 4", clang(s), {0.8f, 0.8f, 0.6f});
    Mesh& spikes = kit::mesh(s, "Spikes", [](MeshBuilder& b) {
      b.box({0.8f, 0.05f, 0.5f}, place({0, 0.025f, 0}), {0.25f, 0.25f, 0.28f, 1});
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
          b.cone(0.05f, 0.3f, 8,
                 place({-0.32f + 0.16f * static_cast<float>(i), 0.2f,
                        -0.15f + 0.15f * static_cast<float>(j)}));
    });
    kit::drawn(s, "Spikes", &go->transform(), spikes, steel);
    // Rises by 0.3, stays up until 0.9 and is down again at 1.2. The length of 1.5 leaves a pause
    // of 0.3 after the last key before the next rise. Lowered by 0.15, the base plate, 0.05 thick,
    // is wholly below y = 0.
    idle(s, *go, "Spike Strip Idle", "Spikes", Prop::LocalPosition,
         {{0, {0, -0.15f, 0}}, {0.3f, {0, 0, 0}}, {0.9f, {0, 0, 0}}, {1.2f, {0, -0.15f, 0}}}, 1.5f);
    out.push_back(go);
  }
  return out;
}

}  // namespace

// The position in the list identifies a template: 0 is the empty lane, 1 to 4 the up gates and 5
// to 8 the down gates, each from the smallest amount to the largest, 9 to 13 the standing blockers
// and 14 to 16 the moving ones. Inserting one in the middle shifts all that follow.
std::vector<Ref<GameObject>> buildObstacleTemplates(Scene& s) {
  std::vector<Ref<GameObject>> out;
  out.push_back(s.createTemplate("Empty Lane"));  // code 0: nothing stands there
  for (int i = 0; i < 4; ++i) out.push_back(energyGate(s, i, true));
  for (int i = 0; i < 4; ++i) out.push_back(energyGate(s, i, false));
  for (GameObject* go : blockers(s)) out.push_back(go);
  return out;
}

}  // namespace tr
