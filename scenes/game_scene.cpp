// The game scene. Scale: the runner is about 1.4 units tall; three lanes 0.9 apart on a track
// 4 units wide; 21 rows 1.5 apart from depth 6, the run-end gate 3 units past the last row, then
// the landing area for the throw. The camera stands behind and above the runner looking down the
// track, framed for a phone held upright.

#include "scenes/game_scene.h"

#include "course/obstacle_formation.h"
#include "course/obstacle_manager.h"
#include "game/audio_manager.h"
#include "game/camera_follow.h"
#include "game/game_manager.h"
#include "game/player_movement.h"
#include "game/vibration.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture_builders.h"
#include "scenes/game_scene_parts.h"
#include "scenes/layout_table.h"
#include "scenes/obstacle_templates.h"
#include "scenes/pause_panel.h"
#include "scenes/scene_kit.h"
#include "scenes/throwable_templates.h"

namespace tr {

namespace {

using namespace game_scene;
using Prop = AnimationClip::Property;

constexpr float kLandingLength = 80;

// ---------------------------------------------------------------- the runner

struct Runner {
  Transform* root;      // TheBossPlayer: the run step moves it forward
  Transform* steering;  // PlayerMovement's node: sideways
  Transform* hold;
  Transform* barPoint;
  Animator* animator;
  ParticleSystem* up;
  ParticleSystem* down;
};

// A figure of boxes: legs and arms pivot at hip and shoulder, so the clips only turn them.
Runner buildRunner(Scene& s) {
  Runner r{};
  GameObject* root = s.createObject("Runner");
  r.root = &root->transform();
  GameObject* steering = s.createObject("Steering", r.root);
  r.steering = &steering->transform();
  GameObject* figure = s.createObject("Figure", r.steering);
  // What the gates see: a kinematic trigger body.
  figure->tag = "Player";
  figure->addComponent<Rigidbody>()->isKinematic = true;
  auto* body = figure->addComponent<BoxCollider>();
  body->trigger = true;
  body->size = {kRunnerBodyWidth, 1.4f, 0.4f};
  body->center = {0, 0.7f, 0};

  Material& shirt = kit::material(s, "Runner Shirt", {0.15f, 0.55f, 0.95f, 1});
  Material& trousers = kit::material(s, "Runner Trousers", {0.2f, 0.22f, 0.3f, 1});
  Material& skin = kit::material(s, "Runner Skin", {0.95f, 0.76f, 0.6f, 1});
  Mesh& torso = kit::mesh(s, "Runner Torso", [](MeshBuilder& b) {
    b.roundedBox({0.42f, 0.52f, 0.24f}, 0.05f, 2);
  });
  Mesh& head = kit::mesh(s, "Runner Head", [](MeshBuilder& b) {
    b.roundedBox({0.24f, 0.26f, 0.24f}, 0.06f, 2);
  });
  Mesh& leg = kit::mesh(s, "Runner Leg", [](MeshBuilder& b) {
    b.box({0.15f, 0.68f, 0.16f}, place({0, -0.34f, 0}));
  });
  Mesh& arm = kit::mesh(s, "Runner Arm", [](MeshBuilder& b) {
    b.box({0.12f, 0.55f, 0.12f}, place({0, -0.27f, 0}));
  });
  kit::drawn(s, "Torso", &figure->transform(), torso, shirt, {0, 0.96f, 0});
  kit::drawn(s, "Head", &figure->transform(), head, skin, {0, 1.37f, 0});
  kit::drawn(s, "Leg L", &figure->transform(), leg, trousers, {-0.11f, 0.7f, 0});
  kit::drawn(s, "Leg R", &figure->transform(), leg, trousers, {0.11f, 0.7f, 0});
  kit::drawn(s, "Arm L", &figure->transform(), arm, shirt, {-0.28f, 1.18f, 0});
  kit::drawn(s, "Arm R", &figure->transform(), arm, shirt, {0.28f, 1.18f, 0});

  // The object is carried in both arms in front of the chest: from the camera's seat above and
  // behind it covers little more of the track than the runner does, so what is coming shows.
  GameObject* hold = s.createObject("Throwable Parent", &figure->transform());
  hold->transform().setLocalPosition({0, 0.62f, 0.5f});
  r.hold = &hold->transform();
  GameObject* bar = s.createObject("Energy Bar Point", &figure->transform());
  bar->transform().setLocalPosition({0, 1.95f, 0});  // just over the head
  r.barPoint = &bar->transform();

  auto particles = [&](const char* name, vec4 from, vec4 to) {
    GameObject* go = s.createObject(name, &figure->transform());
    go->transform().setLocalPosition({0, 0.9f, 0});
    auto* p = go->addComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->burstCount = 24;
    p->startSpeed = 2.5f;
    p->coneAngle = 70;
    p->gravity = 1;
    p->lifetime = 0.7f;
    p->startSize = 0.18f;
    p->endSize = 0.02f;
    p->startColor = from;
    p->endColor = to;
    p->additive = true;
    return p;
  };
  r.up = particles("Energy Up Particle", {0.4f, 1, 0.5f, 1}, {1, 1, 0.3f, 0});
  r.down = particles("Energy Down Particle", {1, 0.25f, 0.15f, 1}, {0.2f, 0, 0, 0});

  // Paths from the animated object (the runner) down to the limbs.
  const std::string f = "Steering/Figure/";
  auto& run = s.assets().create<AnimationClip>("Runner Run");
  run.length = 0.5f;
  run.loop = true;
  run.curve(f + "Leg L", Prop::LocalEuler).keys = {
      {0, {35, 0, 0}}, {0.25f, {-35, 0, 0}}, {0.5f, {35, 0, 0}}};
  run.curve(f + "Leg R", Prop::LocalEuler).keys = {
      {0, {-35, 0, 0}}, {0.25f, {35, 0, 0}}, {0.5f, {-35, 0, 0}}};
  // Arms forward and down round the object, bobbing with the stride.
  run.curve(f + "Arm L", Prop::LocalEuler).keys = {
      {0, {-58, 0, -6}}, {0.25f, {-52, 0, -6}}, {0.5f, {-58, 0, -6}}};
  run.curve(f + "Arm R", Prop::LocalEuler).keys = {
      {0, {-52, 0, 6}}, {0.25f, {-58, 0, 6}}, {0.5f, {-52, 0, 6}}};
  run.curve("Steering/Figure", Prop::LocalPosition).keys = {{0, {0, 0, 0}},
                                                            {0.125f, {0, 0.06f, 0}},
                                                            {0.25f, {0, 0, 0}},
                                                            {0.375f, {0, 0.06f, 0}},
                                                            {0.5f, {0, 0, 0}}};

  auto& knock = s.assets().create<AnimationClip>("Runner Knock Back");
  knock.length = 1;
  knock.loop = false;
  knock.curve("Steering/Figure", Prop::LocalEuler).keys = {
      {0, {0, 0, 0}}, {0.15f, {-28, 0, 0}}, {0.7f, {-12, 0, 0}}, {1, {0, 0, 0}}};
  knock.curve(f + "Arm L", Prop::LocalEuler).keys = {
      {0, {-58, 0, -6}}, {0.15f, {-80, 0, -30}}, {1, {-58, 0, -6}}};
  knock.curve(f + "Arm R", Prop::LocalEuler).keys = {
      {0, {-52, 0, 6}}, {0.15f, {-80, 0, 30}}, {1, {-52, 0, 6}}};
  knock.curve(f + "Leg L", Prop::LocalEuler).keys = {
      {0, {0, 0, 0}}, {0.15f, {-25, 0, 0}}, {1, {0, 0, 0}}};
  knock.curve(f + "Leg R", Prop::LocalEuler).keys = {
      {0, {0, 0, 0}}, {0.15f, {20, 0, 0}}, {1, {0, 0, 0}}};

  // Swing down, then the arms heave up and forward and let go at 0.6 s, when the thrown copy is
  // released.
  auto& toss = s.assets().create<AnimationClip>("Runner Throw");
  toss.length = 1;
  toss.loop = false;
  toss.curve(f + "Arm L", Prop::LocalEuler).keys = {
      {0, {-58, 0, -6}}, {0.4f, {-15, 0, -6}}, {0.6f, {-140, 0, -6}}, {1, {-110, 0, -6}}};
  toss.curve(f + "Arm R", Prop::LocalEuler).keys = {
      {0, {-52, 0, 6}}, {0.4f, {-15, 0, 6}}, {0.6f, {-140, 0, 6}}, {1, {-110, 0, 6}}};
  toss.curve("Steering/Figure", Prop::LocalEuler).keys = {
      {0, {0, 0, 0}}, {0.4f, {-12, 0, 0}}, {0.65f, {18, 0, 0}}, {1, {8, 0, 0}}};
  toss.curve(f + "Leg L", Prop::LocalEuler).keys = {
      {0, {0, 0, 0}}, {0.6f, {-20, 0, 0}}, {1, {-10, 0, 0}}};
  toss.curve(f + "Leg R", Prop::LocalEuler).keys = {
      {0, {0, 0, 0}}, {0.6f, {25, 0, 0}}, {1, {10, 0, 0}}};

  r.animator = root->addComponent<Animator>();
  r.animator->addState("Knock Back", knock);
  r.animator->addState("Run", run);
  r.animator->addState("Throw", toss);
  return r;
}

// ---------------------------------------------------------------- the ground

struct Land {
  MeshRenderer* renderer;
  std::vector<Ref<Material>> materials;
};

Land buildLand(Scene& s) {
  const float length = kThrowZ + kLandingLength + 20;
  Mesh& plane = kit::mesh(s, "Land", [length](MeshBuilder& b) {
    b.plane({40, length}, 1, {10, length / 4}, place({0, 0, length * 0.5f - 10}));
  });
  GameObject* land =
      kit::drawn(s, "Land", nullptr, plane, kit::material(s, "Land Default", vec4(1)));
  land->layer = Layers::kGround;
  land->getComponent<MeshRenderer>()->isStatic = true;
  auto* ground = land->addComponent<BoxCollider>();
  ground->size = {40, 1, length};
  ground->center = {0, -0.5f, length * 0.5f - 10};

  // The track itself, a lighter strip the lanes run on, with a painted line between the lanes.
  // The lines are flat on the strip and a shade darker: boxes of the strip's colour standing a
  // hair above it showed only their shadowed sides, as rows of single dark pixels.
  Mesh& strip = kit::mesh(s, "Track", [](MeshBuilder& b) {
    b.box({4, 0.02f, kRunEndZ + 12}, place({0, 0.01f, (kRunEndZ + 12) * 0.5f - 8}));
    for (float x : {-0.45f, 0.45f})
      b.box({0.06f, 0.002f, kRunEndZ + 10}, place({x, 0.021f, (kRunEndZ + 10) * 0.5f - 7}),
            {0.78f, 0.8f, 0.86f, 1});
  });
  kit::drawn(s, "Track", nullptr, strip, kit::material(s, "Track", {0.85f, 0.82f, 0.78f, 1}))
      ->getComponent<MeshRenderer>()
      ->isStatic = true;

  Land out{land->getComponent<MeshRenderer>(), {}};
  struct Ground {
    const char* name;
    vec4 a, b;
    uint32_t seed;
  };
  for (Ground g : {Ground{"Meadow", {0.35f, 0.62f, 0.3f, 1}, {0.28f, 0.5f, 0.22f, 1}, 3},
                   Ground{"Desert", {0.86f, 0.74f, 0.5f, 1}, {0.78f, 0.64f, 0.42f, 1}, 5},
                   Ground{"Snowfield", {0.92f, 0.94f, 0.98f, 1}, {0.8f, 0.85f, 0.92f, 1}, 7},
                   Ground{"Clay Court", {0.78f, 0.42f, 0.3f, 1}, {0.7f, 0.36f, 0.25f, 1}, 9}}) {
    Texture& t = kit::texture(s, std::string("Land ") + g.name, 128, 128,
                              [&](Texture& tex) { paintNoise(tex, g.seed, 5, g.a, g.b, 4); });
    out.materials.push_back(&kit::material(s, std::string("Land ") + g.name, vec4(1), &t));
  }
  return out;
}

// ---------------------------------------------------------------- camera and light

GameObject* addCameraAndLight(Scene& s) {
  // Camera: behind and above, looking down the track; a tall view suits the upright phone.
  GameObject* cam = s.createObject("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->addComponent<Camera>();
  camera->fieldOfView = 62;
  camera->keepWidthBelowAspect = 9.f / 16;  // taller phones see the same width of track, and more
  camera->clearColor = {0.55f, 0.78f, 0.95f, 1};
  cam->addComponent<AudioListener>();
  cam->transform().setPosition({0, 6.2f, -4.4f});
  cam->transform().lookAt({0, 0.4f, 5.6f});

  GameObject* sun = s.createObject("Sun");
  sun->addComponent<DirectionalLight>();
  sun->transform().setRotation(fromEuler({50, -30, 0}));
  return cam;
}

// ---------------------------------------------------------------- the course

// Where the run ends and the throw begins.
struct Course {
  Transform* runTill;
  Transform* throwHere;
  Transform* landing;  // the start of the landing area
};

// The obstacle rows' container and generator, laid out through the controller's seam, the
// run-end gate under its arch and the markers of the throw.
Course addCourse(Scene& s, GameManager& gm) {
  GameObject* container = s.createObject("Obstacle Container");
  container->transform().setPosition({0, 0, kCourseStart});
  GameObject* former = s.createObject("Obstacle Formation");
  auto& formation = *former->addComponent<ObstacleFormation>();
  formation.PairDistance = 0.35f;  // up to four copies stay clear of the next row, 1.5 ahead
  formation.ObstacleContainer = container->transform();
  formation.XPosOffset = {kLaneX[0], kLaneX[1], kLaneX[2]};
  formation.PrefabObstacles = buildObstacleTemplates(s);
  if (auto* head = s.engine().findService<LoadingHeadStart>()) {
    formation.BarStart = head->part;
    head->part = 0;
  }
  LayoutTable table = parseLayoutTable(embeddedLayoutTable());
  for (const std::string& e : table.errors) s.engine().log().write(e);
  formation.Pos = std::move(table.layouts);
  gm.BuildCourse = [] {
    return ObstacleFormation::Instance ? ObstacleFormation::Instance->CreateObstacles() : Routine();
  };

  GameObject* runEnd = s.createObject("Run End");
  runEnd->transform().setPosition({0, 0, kRunEndZ});
  auto* endTrigger = runEnd->addComponent<BoxCollider>();
  endTrigger->trigger = true;
  endTrigger->size = {6, 3, 0.4f};
  endTrigger->center = {0, 1.5f, 0};
  runEnd->addComponent<ObstacleManager>();
  {
    Mesh& arch = kit::mesh(s, "Run End Arch", [](MeshBuilder& b) {
      b.box({0.15f, 2.6f, 0.15f}, place({-2.1f, 1.3f, 0}))
          .box({0.15f, 2.6f, 0.15f}, place({2.1f, 1.3f, 0}));
      b.box({4.35f, 0.4f, 0.15f}, place({0, 2.6f, 0}));
    });
    Texture& checks = kit::texture(s, "Finish Checks", 64, 16, [](Texture& t) {
      paintChecker(t, 16, {0.1f, 0.1f, 0.1f, 1}, {1, 1, 1, 1});
    });
    kit::drawn(s, "Arch", &runEnd->transform(), arch,
               kit::material(s, "Run End Arch", vec4(1), &checks))
        ->getComponent<MeshRenderer>()
        ->isStatic = true;
  }
  GameObject* throwHere = s.createObject("Throw Here");
  throwHere->transform().setPosition({0, 0, kThrowZ});
  GameObject* runTill = s.createObject("Run Till Here");
  runTill->transform().setPosition({0, 0, kRunEndZ});
  GameObject* landing = s.createObject("Landing Area");
  landing->transform().setPosition({0, 0, kThrowZ + 3});
  return {&runTill->transform(), &throwHere->transform(), &landing->transform()};
}

// ---------------------------------------------------------------- effects and sounds

// The particle effects, the sound emitter and the clips the throwables, the throw and the payout
// use, and the music.
void addEffectsAndSounds(Scene& s, GameManager& gm) {
  // Sizes are kept small: the follow camera is close to the impacts, and big soft dots there
  // read as blobs rather than sparks or grit.
  auto burst = [&](const char* name, vec4 from, vec4 to, int count, float speed) {
    GameObject* go = s.createTemplate(name);
    auto* p = go->addComponent<ParticleSystem>();
    p->burstCount = count;
    p->startSpeed = speed;
    p->startColor = from;
    p->endColor = to;
    p->coneAngle = 80;
    p->lifetime = 0.8f;
    return p;
  };
  // Sparks: tiny, bright and quick.
  ParticleSystem* spark = burst("Spark Particle", {1, 0.9f, 0.45f, 1}, {1, 0.35f, 0, 0}, 30, 6);
  spark->startSize = 0.09f;
  spark->endSize = 0.02f;
  spark->lifetime = 0.45f;
  spark->gravity = 9;
  spark->additive = true;
  gm.SparkPraticle = spark;
  // Dust: a slow puff that swells and drifts up as it fades.
  ParticleSystem* dust =
      burst("Dust Particle", {0.8f, 0.74f, 0.64f, 0.55f}, {0.8f, 0.74f, 0.64f, 0}, 18, 1.2f);
  dust->startSize = 0.25f;
  dust->endSize = 0.8f;
  dust->lifetime = 1;
  dust->gravity = -0.4f;
  dust->coneAngle = 100;
  gm.DustPraticle = dust;
  // Glass: glinting chips that fall fast.
  ParticleSystem* glass = burst("Glass Particle", {0.8f, 0.95f, 1, 1}, {0.6f, 0.85f, 1, 0}, 40, 4);
  glass->startSize = 0.08f;
  glass->endSize = 0.03f;
  glass->gravity = 8;
  glass->additive = true;
  gm.GlassPraticle = glass;
  gm.WaterPraticle = burst("Water Particle", {0.3f, 0.6f, 1, 0.9f}, {0.3f, 0.6f, 1, 0}, 30, 3);
  gm.BlastPraticle = burst("Blast Particle", {1, 0.6f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 0}, 50, 6);
  GameObject* emitter = s.createTemplate("Sound Emitter");
  emitter->addComponent<AudioSource>();
  gm.AudioSourcePrefab = emitter;
  gm.GlassCrackClip = &kit::clip(s, "Glass Crack",
                                 [](AudioClip& c) { synthNoiseBurst(c, 0.35f, 0.5f, 0.95f, 21); });
  gm.JumpClip = &kit::clip(
      s, "Jump", [](AudioClip& c) { synthSweep(c, 260, 900, 0.3f, Wave::Triangle, 0.45f); });
  gm.CoinClip = &kit::clip(s, "Coin", [](AudioClip& c) {
    const float notes[] = {noteHz(88), noteHz(95)};
    synthArpeggio(c, notes, 0.07f, Wave::Square, 0.25f);
  });
  for (int i = 0; i < 3; ++i)
    gm.SoundCollision.push_back(&kit::clip(s, "Impact " + std::to_string(i + 1), [i](AudioClip& c) {
      synthNoiseBurst(c, 0.2f + 0.08f * static_cast<float>(i), 0.7f,
                      0.15f + 0.2f * static_cast<float>(i), 31 + static_cast<uint32_t>(i));
    }));

  // Music: silent until the track is ready, then the loading screen's end brings it in.
  GameObject* music = s.createObject("Music");
  music->addComponent<AudioManager>();
  auto* track = music->addComponent<AudioSource>();
  track->clip = &kit::clip(s, "Music Loop", [](AudioClip& c) { synthMusicLoop(c, 112); });
  track->loop = true;
  track->volume = 0;
  track->group = AudioGroup::Music;  // the player's music switch
}

}  // namespace

// ---------------------------------------------------------------- the scene

void buildGameScene(Scene& s) {
  GameObject* controller = s.createObject("Game Manager");
  GameManager& gm = *controller->addComponent<GameManager>();

  GameObject* cam = addCameraAndLight(s);
  Land land = buildLand(s);
  Runner runner = buildRunner(s);

  GameObject* steer = &runner.steering->gameObject();
  PlayerMovement& movement = *steer->addComponent<PlayerMovement>();
  movement.clampvalue = kSteerClamp;
  movement.speed = kSteerSpeed;

  GameObject* follow = s.createObject("Camera Follow");
  auto& follower = *follow->addComponent<CameraFollowToObject>();
  follower.PlayerCharacter = runner.root;  // the run, not the steering: the track stays centred
  follower.MainCamera = cam->transform();
  follower.FollowSpeed = 5;

  const Course course = addCourse(s, gm);
  GameObject* loose = s.createObject("Loose Parts");
  GameObject* point = s.createObject("Point", &runner.steering->gameObject().transform());
  addEffectsAndSounds(s, gm);
  Transform* ui = addGameInterface(s, gm, movement, *runner.barPoint);
  gm.EnergyUpParticle = runner.up;
  gm.EnergyDownParticle = runner.down;

  // ---------------------------------------------------------------- the controller
  gm.EmptyGameobject = loose->transform();
  gm.LandMeshRenderer = land.renderer;
  gm.LandMaterials = land.materials;
  gm.energyvalue = kEnergyAtLoad;
  gm.downoffset = 0.1f;
  gm.fillspeed = 1;
  gm.E_PosOffset = 0;
  gm.ThrowableParent = runner.hold;
  gm.RunSpeed = kRunSpeed;
  gm.TheBossPlayer = runner.root;
  gm.RunTillHere = course.runTill;
  gm.ThrowHere = course.throwHere;
  gm.AnimationType = {"Knock Back", "Run", "Throw"};
  gm.PointTranform = point->transform();

  std::vector<ThrowableKit> kits = buildThrowableTemplates(s, gm);
  addThrowableBehaviours(kits);
  addFinishArea(s, gm, GameSceneAnchors{ui, course.landing, kLandingLength});
  addPausePanel(s, gm.LoadingPanel.get());
}

int registerGameScene(Engine& engine) {
  Vibration::bind(engine);
  return engine.addScene("Game", buildGameScene);
}

}  // namespace tr
