// The game scene past the throw point, and what the level's end shows: the multiplier zones with
// their tone and label, the finish panel with one emoji per zone, the reward label, the sweeping
// reward tracker and the two buttons, the coin template, the pouch with its burst; beside the
// track, scenery that a detector behind the runner clears once passed, and dentable props.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "course/deformable.h"
#include "course/destroyer.h"
#include "game/coin_collection.h"
#include "game/game_manager.h"
#include "game/reward_tracker.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "scenes/finish_heading.h"
#include "scenes/game_scene.h"
#include "scenes/game_scene_parts.h"
#include "scenes/scene_kit.h"

namespace tr {

namespace {

using Prop = AnimationClip::Property;

constexpr int kZones = 10;
// Zone n spans zoneStart(n) .. zoneStart(n + 1) past the landing area's start.
// Measured headless with the real physics: a throw at energy 0 comes to rest in zones 1 to 3,
// one at full energy reaches zone 9 or 10.
constexpr float kFirstZoneAt = 0;  // units past the landing area's start
constexpr float kZoneDepth[kZones] = {5, 5, 5, 5.5f, 5.5f, 6, 6, 6.5f, 7, 9};
constexpr float kZoneWidth = 7;  // the slab between the rails
// The trigger reaches well past the rails and high up: a hop over a rail or a bounce over a zone
// still counts as entering it.
constexpr float kZoneTriggerWidth = 20, kZoneHeight = 8;
constexpr float kRailX = 3.7f, kRailHeight = 0.7f;
constexpr float kRailReach = 3;         // the rails' colliders stand this high: few hops clear them
constexpr float kBackstopGap = 1;       // units past the last zone
constexpr float kTrackerLength = 1.6f;  // seconds of one sweep, there and back
constexpr int kTrackerValues[] = {2, 3, 4, 5, 4, 3, 2};

using kit::uiButton;
using kit::uiImage;
using kit::uiObject;
using kit::uiText;
// Zone colours run from cool to hot as the multiplier grows.
vec4 zoneColor(int n) {
  const float t = static_cast<float>(n - 1) / (kZones - 1);
  return glm::mix(vec4(0.25f, 0.6f, 1, 1), vec4(1, 0.3f, 0.25f, 1), t);
}

// ---------------------------------------------------------------- zones

float zoneStart(int n) {
  float z = kFirstZoneAt;
  for (int i = 1; i < n; ++i) z += kZoneDepth[i - 1];
  return z;
}

void addZones(Scene& s, const GameSceneAnchors& anchors) {
  Transform* base = anchors.landingArea;
  for (int n = 1; n <= kZones; ++n) {
    const float depth = kZoneDepth[n - 1];
    Mesh& slab = kit::mesh(s, "Zone Slab " + std::to_string(n), [&](MeshBuilder& b) {
      b.box({kZoneWidth, 0.04f, depth - 0.1f});
    });
    // Its multiplier painted big across the slab, upright for the camera behind the throw.
    const std::string name = std::to_string(n);
    Texture& face = kit::texture(s, "Zone Face " + name, 224, 160, [&](Texture& t) {
      const vec4 c = zoneColor(n);
      paintStripes(t, 4, c, vec4(vec3(c) * 0.86f, 1));
      paintNumber(t, name + "x", n < 10 ? 16 : 12, vec4(1), vec4(0.08f, 0.1f, 0.2f, 0.8f), 3);
    });
    face.wrap = Texture::Wrap::Clamp;
    GameObject* zone =
        kit::drawn(s, name, base, slab, kit::material(s, "Zone " + name, vec4(1), &face),
                   {0, 0.03f, zoneStart(n) + depth * 0.5f});
    zone->tag = "Xx";
    zone->getComponent<MeshRenderer>()->isStatic = true;
    // Tall, so a bounce over the zone counts as entering it.
    auto* trigger = zone->addComponent<BoxCollider>();
    trigger->trigger = true;
    trigger->center = {0, kZoneHeight * 0.5f, 0};
    trigger->size = {kZoneTriggerWidth, kZoneHeight, depth};
  }
}

// ---------------------------------------------------------------- scenery

// Posts along the run, each cleared with its sign once the detector behind the runner has passed.
void addPassedScenery(Scene& s, GameManager& gm) {
  Mesh& post = kit::mesh(s, "Track Post", [](MeshBuilder& b) { b.cylinder(0.08f, 1.2f, 10); });
  Mesh& sign = kit::mesh(s, "Track Sign", [](MeshBuilder& b) {
    b.roundedBox({0.6f, 0.35f, 0.05f}, 0.05f);
  });
  Material& postLook = kit::material(s, "Track Post", vec4(0.9f, 0.9f, 0.92f, 1));
  Material& signLook = kit::material(s, "Track Sign", vec4(1, 0.75f, 0.2f, 1));
  for (float z = 0; z < game_scene::kRunEndZ; z += 4) {
    for (float x : {-2.4f, 2.4f}) {
      GameObject* p = kit::drawn(s, "Track Post", nullptr, post, postLook, {x, 0.6f, z});
      auto* volume = p->addComponent<BoxCollider>();
      volume->trigger = true;
      volume->size = {0.6f, 1.2f, 0.6f};
      GameObject* board = kit::drawn(s, "Track Sign", nullptr, sign, signLook, {x, 1.3f, z});
      // Still until cleared (which combines the rest again): drawn with the track.
      p->getComponent<MeshRenderer>()->isStatic = true;
      board->getComponent<MeshRenderer>()->isStatic = true;
      p->addComponent<Destroyer>()->ObjList = {board};
    }
  }
  // The detector rides behind the runner, wide enough to sweep both rows of posts.
  if (!gm.TheBossPlayer) return;
  GameObject* detector = s.createObject("Destroyer Detector", gm.TheBossPlayer.get());
  detector->transform().setLocalPosition({0, 0.6f, -3});
  auto* body = detector->addComponent<Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  auto* box = detector->addComponent<BoxCollider>();
  box->trigger = true;
  box->size = {6, 1, 0.4f};
}

// The landing area is walled in, so every throw stays on the ground and comes to rest: low rails
// along both sides of the zones and a backstop past the last one. A solid block stands behind the
// backstop's dentable face, so even the fastest throw cannot pass through its thin mesh. Crates
// stand outside the rails, where a throw that hops a rail dents them.
void addDentableProps(Scene& s, const GameSceneAnchors& anchors) {
  const float end = zoneStart(kZones + 1);
  Transform* base = anchors.landingArea;
  Material& railLook = kit::material(s, "Rail", vec4(0.95f, 0.95f, 0.97f, 1));
  Mesh& railMesh = kit::mesh(s, "Rail", [end](MeshBuilder& b) {
    b.roundedBox({0.3f, kRailHeight, end + kBackstopGap}, 0.08f, 2);
  });
  for (float x : {-kRailX, kRailX}) {
    GameObject* rail = kit::drawn(s, "Rail", base, railMesh, railLook,
                                  {x, kRailHeight * 0.5f, (end + kBackstopGap) * 0.5f});
    rail->getComponent<MeshRenderer>()->isStatic = true;
    auto* fence = rail->addComponent<BoxCollider>();
    fence->size = {0.3f, kRailReach, end + kBackstopGap};
    fence->center = {0, (kRailReach - kRailHeight) * 0.5f, 0};
  }

  Material& crateLook = kit::material(s, "Crate", vec4(0.72f, 0.52f, 0.3f, 1));
  Mesh& crate = kit::mesh(s, "Crate", [](MeshBuilder& b) { b.roundedBox({1, 1, 1}, 0.08f, 4); });
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 ? kRailX + 1.2f : -kRailX - 1.2f;
    GameObject* c = kit::drawn(s, "Crate", base, crate, crateLook,
                               {x, 0.5f, 8.f + 15.f * static_cast<float>(i)});
    c->addComponent<MeshCollider>()->sharedMesh = crate;
    c->addComponent<Deformable>();
  }

  constexpr float kWallWidth = 2 * kRailX + 0.3f, kWallHeight = 5;
  Mesh& wall = kit::mesh(s, "Backstop", [](MeshBuilder& b) {
    b.plane({kWallWidth, kWallHeight}, 24, vec2(1),
            place({0, kWallHeight * 0.5f, 0}, angleAxis(-90, kRight)));
  });
  // Padded like a crash barrier, in the last zone's red and white: a plain grey wall filled half
  // the screen once a long throw came to rest before it.
  Texture& pads = kit::texture(s, "Backstop Pads", 256, 128, [](Texture& t) {
    paintStripes(t, 8, zoneColor(kZones), vec4(0.96f, 0.95f, 0.93f, 1), true, 0.15f);
    Texture grain(t.width(), t.height());
    paintNoise(grain, 61, 8, vec4(1), vec4(0.86f, 0.86f, 0.86f, 1), 3);
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        // A dark kick plate along the foot and a rim along the top frame the pads.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(t.height());
        const vec4 c = v < 0.1f || v > 0.94f ? vec4(0.16f, 0.18f, 0.24f, 1) : t.pixel(x, y);
        t.setPixel(x, y, vec4(vec3(c) * vec3(grain.pixel(x, y)), 1));
      }
  });
  GameObject* backstop =
      kit::drawn(s, "Backstop", base, wall, kit::material(s, "Backstop", vec4(1), &pads),
                 {0, 0, end + kBackstopGap});
  backstop->addComponent<MeshCollider>()->sharedMesh = wall;
  backstop->addComponent<Deformable>();
  GameObject* block = s.createObject("Backstop Block", &backstop->transform());
  auto* solid = block->addComponent<BoxCollider>();
  solid->size = {kWallWidth + 2, kWallHeight * 2, 2};
  solid->center = {0, kWallHeight, 1.05f};
}

// ---------------------------------------------------------------- the finish panel

void addFinishPanel(Scene& s, GameManager& gm, Transform* ui) {
  Texture& rounded =
      kit::texture(s, "UI Rounded", 64, 64, [](Texture& t) { paintRoundedRect(t, 20, vec4(1)); });
  Texture& coin = coinFace(s);

  // The multiplier label and its growing, fading copy, with the zone tone.
  gm.TxtXx = uiText(s, "Multiplier", ui, {540, 1560}, {500, 160}, 130, "");
  gm.TxtXx->color = {1, 0.85f, 0.2f, 1};
  kit::anchor(*gm.TxtXx, kit::kTop);  // under the top bar, over the zones
  auto* tone = gm.TxtXx->gameObject().addComponent<AudioSource>();
  tone->clip = &kit::clip(s, "Zone Tone", [](AudioClip& c) {
    synthTone(c, Tone{.frequency = noteHz(72),
                      .seconds = 0.25f,
                      .amplitude = 0.4f,
                      .wave = Wave::Triangle,
                      .envelope = {}});
  });
  gm.TxtXxChild = uiText(s, "Multiplier Pop", &gm.TxtXx->transform(), {0, 0}, {500, 160}, 130, "");
  // The growing copy is a glow, not a second label: light, and without the label's dark edge.
  gm.TxtXxChild->color = {1, 0.95f, 0.6f, 1};
  gm.TxtXxChild->outlineColor = vec4(0);

  // The dimming stops below the top bar: the balance stays bright while the coins fly to it.
  GameObject* panel = uiObject(s, "Finish Panel", ui, {540, 880}, {1080, 1760});
  panel->addComponent<Image>()->color = {0.03f, 0.05f, 0.12f, 0.72f};
  kit::anchor(*panel, {0.5f, 0.5f}, kit::Stretch::Both);  // the card stays in the middle
  Transform* p = &panel->transform();
  uiImage(s, "Finish Card", p, {0, 100}, {900, 1180}, {0.12f, 0.18f, 0.35f, 0.96f}, &rounded);
  // The heading: the top bar's level label comes to rest above "Complete!" (FinishHeading).
  GameObject* seat = uiObject(s, "Finish Level Seat", p, {0, 624}, {500, 110});
  uiText(s, "Finish Title", p, {0, 536}, {860, 110}, 84, "Complete!");
  if (gm.TxtLevel) {
    auto* heading = panel->addComponent<FinishHeading>();
    heading->Label = gm.TxtLevel;
    heading->Seat = seat->transform();
    seat->transform().reserveChildren(1);  // room for the label now, not when the panel shows
  }

  for (int n = 1; n <= kZones; ++n)
    gm.Emojis.push_back(&kit::texture(s, "Emoji " + std::to_string(n), 128, 128, [n](Texture& t) {
      // Happier faces for further zones.
      paintFace(t, n - 1);
    }));
  gm.EmojiIMage = uiImage(s, "Emoji", p, {0, 356}, {240, 240}, vec4(1));

  // The coin and the amount side by side, the pair about centred for up to three digits.
  Image* rewardCoin = uiImage(s, "Reward Coin", p, {-125, 170}, {110, 110}, vec4(1), &coin);
  gm.TxtReward = uiText(s, "Reward", p, {140, 170}, {360, 140}, 110, "0");
  gm.TxtReward->alignment = Text::Align::Left;

  // The tracker: a pointer sweeping a bar of multipliers; the clip reports each one it points at.
  GameObject* bar = uiObject(s, "Reward Tracker", p, {0, -30}, {800, 120});
  const int slots = static_cast<int>(std::size(kTrackerValues));
  const float slot = 800.f / static_cast<float>(slots);
  for (int i = 0; i < slots; ++i) {
    const float x = -400.f + slot * (static_cast<float>(i) + 0.5f);
    const int value = kTrackerValues[i];
    uiImage(s, "Tracker Slot", &bar->transform(), {x, 0}, {slot - 8, 100},
            glm::mix(vec4(0.3f, 0.7f, 0.4f, 1), vec4(1, 0.45f, 0.2f, 1), (value - 2) / 3.f),
            &rounded);
    uiText(s, "Tracker Value", &bar->transform(), {x, 0}, {slot, 100}, 56,
           std::to_string(value) + "x");  // as the zones write it
  }
  // The pointer frames the slot it indicates.
  Texture& frame = kit::texture(s, "Tracker Frame", 64, 64, [](Texture& t) {
    paintRoundedRect(t, 22, vec4(1, 1, 1, 0), 10, vec4(1));
  });
  uiImage(s, "Tracker Pointer", &bar->transform(), {-400, 0}, {slot + 18, 136}, vec4(1), &frame);
  bar->addComponent<RewardTracker>();
  {
    AnimationClip& sweep = s.assets().create<AnimationClip>("Reward Tracker Sweep");
    sweep.length = kTrackerLength;
    sweep.loop = true;
    const float half = kTrackerLength * 0.5f;
    sweep.curve("Tracker Pointer", Prop::LocalPosition).keys = {
        {0, {-400 + slot * 0.5f, 0, 0}},
        {half, {400 - slot * 0.5f, 0, 0}},
        {kTrackerLength, {-400 + slot * 0.5f, 0, 0}}};
    // There and back: the pointer crosses into slot i at these times.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < slots; ++i) {
        const int index = pass == 0 ? i : slots - 1 - i;
        const float t = pass * half + half * static_cast<float>(i) / static_cast<float>(slots - 1);
        const int value = kTrackerValues[index];
        sweep.events.push_back({std::max(t, 0.001f), [value](GameObject& go) {
                                  if (auto* tracker = go.getComponent<RewardTracker>())
                                    tracker->RewardXx(value);
                                }});
      }
    auto* player = bar->addComponent<AnimationPlayer>();
    player->clip = sweep;
    gm.RewardTrackerAnimation = player;
  }

  Ref<GameManager> manager(gm);
  gm.MostCoinsPaid = kZones * GameManager::CoinsPerZone *
                     *std::max_element(std::begin(kTrackerValues), std::end(kTrackerValues));
  gm.BtnGetReward = uiButton(s, "Get Reward", p, {0, -230}, {620, 150}, {0.2f, 0.75f, 0.35f, 1},
                             &rounded, "Get Reward");
  gm.BtnGetReward->onClick.push_back([manager] {
    if (manager) manager->OnGetRewardXClick();
  });
  gm.BtnNothanks = uiButton(s, "No Thanks", p, {0, -390}, {420, 136}, {0.4f, 0.4f, 0.45f, 1},
                            &rounded, "No Thanks");
  gm.BtnNothanks->onClick.push_back([manager] {
    if (manager) manager->OnNoThanksClick();
  });
  gm.BtnNothanks->gameObject().setActive(false);
  gm.FinishPanel = panel;

  // Coins: made under the reward coin's icon, flying to the pouch beside the balance.
  gm.CoinIcon = rewardCoin->transform();
  // The pouch is the coin icon of the top bar, when the scene has one: a second one here would
  // cover the balance and draw over the loading screen.
  if (!gm.CoinPauch) {
    GameObject* pouch = uiObject(s, "Coin Pouch", ui, {860, 1840}, {84, 84});
    auto* pouchImage = pouch->addComponent<Image>();
    pouchImage->sprite = &coin;
    pouchImage->raycastTarget = false;
    kit::anchor(*pouch, kit::kTopRight);
    gm.CoinPauch = pouch->transform();
    gm.CoinTarget = pouch->transform();
  }
  GameObject* burst = s.createTemplate("Coin Pouch Burst");
  burst->addComponent<UIRect>();
  auto* sparkle = burst->addComponent<ParticleSystem>();
  sparkle->burstCount = 12;
  sparkle->startSpeed = 120;  // pixels: it lives on the canvas
  sparkle->gravity = 200;
  sparkle->startSize = 18;
  sparkle->endSize = 4;
  sparkle->startColor = {1, 0.9f, 0.3f, 1};
  sparkle->endColor = {1, 0.7f, 0.1f, 0};
  sparkle->lifetime = 0.6f;
  sparkle->coneAngle = 180;
  gm.CoinPouchParticle = sparkle;
  // Particles are drawn in the world, so on the canvas the burst is also shown by a ring of
  // glints that fly out from the pouch and shrink away.
  {
    constexpr int kGlints = 8;
    Texture& glow =
        kit::texture(s, "Glint", 32, 32, [](Texture& t) { paintSoftDot(t, vec4(1), 0.55f); });
    AnimationClip& pop = s.assets().create<AnimationClip>("Coin Pouch Burst");
    pop.length = 0.6f;
    pop.loop = false;
    for (int i = 0; i < kGlints; ++i) {
      const std::string glint = "Glint " + std::to_string(i);
      uiImage(s, glint, &burst->transform(), {0, 0}, {26, 26}, {1, 0.93f, 0.5f, 1}, &glow);
      const float a = glm::radians(360.f * static_cast<float>(i) / kGlints + 22.5f);
      const vec3 out(std::cos(a), std::sin(a), 0);
      pop.curve(glint, Prop::LocalPosition).keys = {
          {0, vec3(0)}, {0.2f, out * 70.f}, {0.6f, out * 100.f}};
      pop.curve(glint, Prop::LocalScale).keys = {
          {0, vec3(0.6f)}, {0.15f, vec3(1.3f)}, {0.6f, vec3(0)}};
    }
    burst->addComponent<AnimationPlayer>()->clip = pop;
  }

  GameObject* coinObject = s.createTemplate("Coin");
  coinObject->addComponent<UIRect>()->size = {80, 80};
  auto* face = coinObject->addComponent<Image>();
  face->sprite = &coin;
  face->raycastTarget = false;
  coinObject->addComponent<CoinCollection>();
  auto* ring = coinObject->addComponent<AudioSource>();
  ring->clip = gm.CoinClip ? gm.CoinClip : Ref<AudioClip>(&kit::clip(s, "Coin", [](AudioClip& c) {
    synthTone(
        c, Tone{.frequency = noteHz(88), .seconds = 0.12f, .wave = Wave::Square, .envelope = {}});
  }));
  gm.CoinPrefab = coinObject;

  panel->setActive(false);
}

}  // namespace

Texture& coinFace(Scene& s) {
  return kit::texture(s, "Coin Face", 64, 64, [](Texture& t) {
    paintCircle(t, {1, 0.8f, 0.15f, 1}, 5, {0.85f, 0.5f, 0.05f, 1});
  });
}

void addFinishArea(Scene& scene, GameManager& gm, const GameSceneAnchors& anchors) {
  if (anchors.landingArea) {
    addZones(scene, anchors);
    addDentableProps(scene, anchors);
  }
  addPassedScenery(scene, gm);
  if (anchors.canvas) addFinishPanel(scene, gm, anchors.canvas);
}

}  // namespace tr
