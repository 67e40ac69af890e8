#include "scenes/sandbox_scene.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "sandbox/camera_free_look.h"
#include "sandbox/camera_target.h"
#include "sandbox/car_input_controller.h"
#include "sandbox/double_transform_object.h"
#include "sandbox/fly_camera_behaviour.h"
#include "sandbox/sandbox_controls.h"
#include "sandbox/set_camera.h"
#include "sandbox/trailer.h"
#include "scenes/scene_kit.h"

namespace tr {

namespace {

// An engine hum whose length holds whole cycles of every partial, so it loops without a click.
void synthEngineLoop(AudioClip& clip) {
  const int n = clip.sampleRate;  // 1 s
  clip.samples.assign(static_cast<size_t>(n), 0.f);
  if (clip.silent) return;
  constexpr float kTau = 2 * std::numbers::pi_v<float>;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float hum = 0.5f * std::sin(kTau * 55 * t) + 0.3f * std::sin(kTau * 110 * t) +
                      0.15f * std::sin(kTau * 165 * t) +
                      0.1f * std::sin(kTau * 8 * t) * std::sin(kTau * 220 * t);
    clip.samples[static_cast<size_t>(i)] = 0.35f * hum;
  }
}

struct Clips {
  AudioClip* start;
  AudioClip* working;
};

Clips engineClips(Scene& s) {
  AudioClip& start = kit::clip(
      s, "Engine Start", [](AudioClip& c) { synthSweep(c, 35, 110, 1.1f, Wave::Saw, 0.35f); });
  AudioClip& working = kit::clip(s, "Engine Running", synthEngineLoop);
  return {&start, &working};
}

struct WheelSpec {
  vec3 at;      // in the body's frame
  float steer;  // degrees at full input
  float power;  // percent of engine power
};

// A wheel collider on a child of `body` and its model, a child of `body` as well, turned so the
// cylinder's axis is the axle.
std::pair<WheelCollider*, GameObject*> wheel(Scene& s, GameObject* body, const WheelSpec& w,
                                             float radius, Mesh& tyre, Material& rubber) {
  GameObject* go = s.createObject("Wheel Collider", &body->transform());
  go->transform().setLocalPosition(w.at);
  auto* collider = go->addComponent<WheelCollider>();
  collider->radius = radius;
  collider->suspensionDistance = 0.3f;
  collider->rollingResistance = 0.04f;  // tyres on grass, not on a road
  GameObject* model = kit::drawn(s, "Wheel", &body->transform(), tyre, rubber, w.at);
  return {collider, model};
}

struct CarSpec {
  const char* name;
  vec3 position;  // of the body's bottom; the car's origin sits `pivot` above it
  float pivot;    // m: where the camera rigs turn, above the roof so the orbit stays outside
  float mass;
  vec3 size;  // body box
  float wheelRadius;
  float track;  // wheel x offset
  float front;  // front and rear axles' z
  float rear;
  vec4 paint;
  float maxSpeed;
  float powerEngine;
  float brakePower;
  float airResistance;  // kg/m
};

CarInputController* car(Scene& s, const CarSpec& c, const Clips& clips, Material& rubber) {
  const float lift = c.pivot;
  GameObject* go = s.createObject(c.name);
  go->transform().setPosition(c.position + vec3(0, lift, 0));
  auto* body = go->addComponent<Rigidbody>();
  body->mass = c.mass;
  body->angularDrag = 0.5f;
  body->airResistance = c.airResistance;
  auto* box = go->addComponent<BoxCollider>();
  box->center = vec3(0, c.size.y / 2 + 0.2f - lift, 0);
  box->size = c.size;
  go->addComponent<AudioSource>()->volume = 0.6f;

  Material& paint = kit::material(s, std::string(c.name) + " Paint", c.paint);
  Mesh& shell = kit::mesh(s, std::string(c.name) + " Body", [&](MeshBuilder& b) {
    b.roundedBox(c.size, 0.12f, 3, place(box->center));
    b.roundedBox(vec3(c.size.x * 0.9f, c.size.y * 0.8f, c.size.z * 0.35f), 0.1f, 3,
                 place(box->center + vec3(0, c.size.y * 0.8f, c.size.z * 0.25f)),
                 vec4(0.8f, 0.9f, 1, 1));
  });
  kit::drawn(s, "Body", &go->transform(), shell, paint);

  GameObject* com = s.createObject("COM", &go->transform());
  com->transform().setLocalPosition(vec3(0, 0.25f - lift, 0));

  auto* controller = go->addComponent<CarInputController>();
  controller->maxSpeed = c.maxSpeed;
  controller->powerEngine = c.powerEngine;
  controller->brakePower = c.brakePower;
  controller->COM = &com->transform();
  controller->StartEngineClip = clips.start;
  controller->WorkingEngineClip = clips.working;

  Mesh& tyre = kit::mesh(s, "Tyre " + std::to_string(c.wheelRadius), [&](MeshBuilder& b) {
    b.cylinder(c.wheelRadius, 0.3f, 20, true, place(vec3(0), angleAxis(90, vec3(0, 0, 1))));
  });
  const float y = 0.4f - lift;
  const WheelSpec specs[] = {{{-c.track, y, c.front}, 30, 0},
                             {{c.track, y, c.front}, 30, 0},
                             {{-c.track, y, c.rear}, 0, 100},
                             {{c.track, y, c.rear}, 0, 100}};
  // The motor revs a wheel to a quarter past the car's top speed, so wheels spun in the air do
  // not land with a surge.
  const float maxRpm = 1.25f * c.maxSpeed / (2 * std::numbers::pi_v<float> * c.wheelRadius) * 60;
  for (const WheelSpec& w : specs) {
    auto [collider, model] = wheel(s, go, w, c.wheelRadius, tyre, rubber);
    collider->maxRpm = maxRpm;
    controller->wheels.push_back(Wheels{collider, model, w.steer, w.power});
  }
  return controller;
}

// A one-axle trailer hitched to `truck` by a ball joint at its tongue, which lets it swing 60
// degrees at most and keeps the two bodies colliding, so it can never fold into the truck.
Trailer* trailer(Scene& s, CarInputController* truck, Material& rubber) {
  const vec3 truckAt = truck->transform().position();
  GameObject* go = s.createObject("Trailer");
  go->transform().setPosition(vec3(truckAt.x, 0.4f, truckAt.z - 6.5f));
  auto* body = go->addComponent<Rigidbody>();
  body->mass = 500;
  body->angularDrag = 0.5f;
  body->airResistance = 1.2f;
  auto* box = go->addComponent<BoxCollider>();
  box->center = vec3(0, 0.9f, 0);
  box->size = vec3(2.2f, 0.8f, 5);
  Material& paint = kit::material(s, "Trailer Paint", vec4(0.85f, 0.75f, 0.3f, 1));
  Mesh& bed = kit::mesh(s, "Trailer Bed", [](MeshBuilder& b) {
    b.box(vec3(2.2f, 0.8f, 5), place(vec3(0, 0.9f, 0)));
    b.box(vec3(0.15f, 0.15f, 1.2f), place(vec3(0, 0.7f, 3)), vec4(0.3f, 0.3f, 0.3f, 1));
  });
  kit::drawn(s, "Bed", &go->transform(), bed, paint);
  GameObject* com = s.createObject("COM", &go->transform());
  com->transform().setLocalPosition(vec3(0, 0.5f, 0.3f));

  auto* hitch = go->addComponent<HingeJoint>();
  hitch->connectedBody = truck->getComponent<Rigidbody>();
  hitch->anchor = vec3(0, 0.7f, 3.5f);
  hitch->axis = vec3(0, 0, 1);  // the tow bar
  hitch->ball = true;
  hitch->swingLimit = 60;
  hitch->enableCollision = true;

  auto* t = go->addComponent<Trailer>();
  t->COM = com;
  t->truckController = truck;
  Mesh& tyre = kit::mesh(s, "Tyre 0.45", [](MeshBuilder& b) {
    b.cylinder(0.45f, 0.3f, 20, true, place(vec3(0), angleAxis(90, vec3(0, 0, 1))));
  });
  for (float x : {-1.2f, 1.2f}) {
    auto [collider, model] = wheel(s, go, {{x, 0.5f, -0.8f}, 0, 0}, 0.45f, tyre, rubber);
    t->wheelColliders.push_back(collider);
    t->wheelObjects.push_back(model);
  }
  return t;
}

void ramps(Scene& s) {
  Texture& checker = kit::texture(s, "Sandbox Ground", 256, 256, [](Texture& t) {
    paintChecker(t, 16, vec4(0.42f, 0.5f, 0.4f, 1), vec4(0.36f, 0.44f, 0.34f, 1));
  });
  Material& grass = kit::material(s, "Sandbox Ground", vec4(1), &checker);
  Mesh& plane =
      kit::mesh(s, "Sandbox Ground", [](MeshBuilder& b) { b.plane(vec2(400), 1, vec2(50)); });
  GameObject* ground = kit::drawn(s, "Ground", nullptr, plane, grass);
  ground->layer = Layers::kGround;
  auto* floor = ground->addComponent<BoxCollider>();
  floor->center = vec3(0, -0.5f, 0);
  floor->size = vec3(400, 1, 400);

  Material& concrete = kit::material(s, "Ramp", vec4(0.7f, 0.7f, 0.72f, 1));
  Mesh& slab = kit::mesh(s, "Ramp", [](MeshBuilder& b) { b.box(vec3(6, 0.5f, 8)); });
  const float tilt[] = {12, -10, 8};
  const vec3 at[] = {{0, 0.6f, 30}, {-18, 0.5f, 12}, {20, 0.4f, -15}};
  for (int i = 0; i < 3; ++i) {
    GameObject* ramp = kit::drawn(s, "Ramp", nullptr, slab, concrete, at[i]);
    ramp->transform().setRotation(angleAxis(-tilt[i], kRight));
    ramp->layer = Layers::kGround;
    ramp->addComponent<BoxCollider>()->size = vec3(6, 0.5f, 8);
  }

  // A rim of walls along the ground's edge, so no car drives off the world.
  Material& rim = kit::material(s, "Rim", vec4(0.62f, 0.58f, 0.55f, 1));
  constexpr float kEdge = 200, kHeight = 2.5f, kThick = 1;
  Mesh& longWall = kit::mesh(
      s, "Rim Wall", [](MeshBuilder& b) { b.box(vec3(2 * kEdge + 2 * kThick, kHeight, kThick)); });
  for (int i = 0; i < 4; ++i) {
    const float side = i % 2 ? 1.f : -1.f;
    const bool alongX = i < 2;
    const vec3 place = alongX ? vec3(0, kHeight / 2, side * (kEdge + kThick / 2))
                              : vec3(side * (kEdge + kThick / 2), kHeight / 2, 0);
    GameObject* wall = kit::drawn(s, "Rim Wall", nullptr, longWall, rim, place);
    if (!alongX) wall->transform().setRotation(angleAxis(90, kUp));
    wall->layer = Layers::kGround;
    wall->addComponent<BoxCollider>()->size = vec3(2 * kEdge + 2 * kThick, kHeight, kThick);
  }
}

using kit::uiObject;

// A press-and-hold pad with its caption: `onPress` and `onRelease` run on the finger's press
// and release.
TouchPad* pad(Scene& s, Transform* canvas, const std::string& name, vec2 pos, const char* caption,
              vec4 color) {
  GameObject* go = uiObject(s, name + " Button", canvas, pos, vec2(280, 150));
  auto* img = go->addComponent<Image>();
  img->color = color;
  auto* touch = go->addComponent<TouchPad>();
  GameObject* labelObject = uiObject(s, name + " Label", &go->transform(), vec2(0), vec2(260, 150));
  auto* label = labelObject->addComponent<Text>();
  label->fontSize = 40;
  label->initialText(caption);
  return touch;
}

// An accelerator pad: down on press, up on release, for the car in focus.
void accelerator(Scene& s, Transform* canvas, SetCamera* sw, const char* direction, vec2 pos,
                 const char* caption) {
  TouchPad* touch = pad(s, canvas, direction, pos, caption, vec4(0.1f, 0.1f, 0.12f, 0.55f));
  Ref<SetCamera> focus = sw;
  std::string dir = direction;
  touch->onPress.push_back([focus, dir] {
    if (SetCamera* f = focus.get())
      if (CarInputController* c = f->carController.get()) c->OnAcceleratorDown(dir);
  });
  touch->onRelease.push_back([focus, dir] {
    if (SetCamera* f = focus.get())
      if (CarInputController* c = f->carController.get()) c->OnAcceleratorUp(dir);
  });
}

GameObject* helpPanel(Scene& s, Transform* canvas) {
  GameObject* panel = uiObject(s, "Help", canvas, vec2(340, 800), vec2(640, 500));
  auto* back = panel->addComponent<Image>();
  back->color = vec4(0, 0, 0, 0.5f);
  back->raycastTarget = false;
  const char* lines[] = {"Hold FORWARD / REVERSE to drive",
                         "Left / Right: steer",
                         "Space: hand brake",
                         "Enter or START: start the engine",
                         "R: car back to the start",
                         "V: next camera   C: next car",
                         "Mouse: look   Ctrl: free the cursor",
                         "Fly: WASD, Q / E, Shift, End",
                         "F1: this help"};
  float y = 200;
  for (const char* line : lines) {
    auto* t = uiObject(s, "Help Line", &panel->transform(), vec2(0, y), vec2(620, 44))
                  ->addComponent<Text>();
    t->fontSize = 30;
    t->bold = false;
    t->initialText(line);
    y -= 50;
  }
  return panel;
}

}  // namespace

void buildSandboxScene(Scene& s) {
  GameObject* sun = s.createObject("Sun");
  sun->addComponent<DirectionalLight>();
  sun->transform().setRotation(fromEuler({50, -30, 0}));

  ramps(s);
  const Clips clips = engineClips(s);
  Material& rubber = kit::material(s, "Rubber", vec4(0.12f, 0.12f, 0.12f, 1));
  const CarSpec truckSpec{.name = "Truck",
                          .position = {0, 0.3f, 0},
                          .pivot = 2.2f,
                          .mass = 1500,
                          .size = {2.2f, 1.2f, 5},
                          .wheelRadius = 0.45f,
                          .track = 1.0f,
                          .front = 1.6f,
                          .rear = -1.6f,
                          .paint = {0.8f, 0.2f, 0.15f, 1},
                          .maxSpeed = 20,
                          .powerEngine = 90,
                          .brakePower = 3000,
                          .airResistance = 2.4f};
  const CarSpec coupeSpec{.name = "Car",
                          .position = {8, 0.3f, 4},
                          .pivot = 1.6f,
                          .mass = 1100,
                          .size = {1.8f, 0.8f, 4},
                          .wheelRadius = 0.35f,
                          .track = 0.8f,
                          .front = 1.3f,
                          .rear = -1.3f,
                          .paint = {0.2f, 0.45f, 0.85f, 1},
                          .maxSpeed = 30,
                          .powerEngine = 50,
                          .brakePower = 2000,
                          .airResistance = 0.45f};
  CarInputController* truck = car(s, truckSpec, clips, rubber);
  Trailer* towed = trailer(s, truck, rubber);
  CarInputController* coupe = car(s, coupeSpec, clips, rubber);

  // A beacon hovering over the truck: it copies the truck's pose but keeps its lift straight up.
  Mesh& beaconMesh = kit::mesh(s, "Beacon", [](MeshBuilder& b) { b.sphere(0.25f); });
  Material& glow = kit::material(s, "Beacon", vec4(1, 0.8f, 0.1f, 1), nullptr, "unlit");
  GameObject* beacon = kit::drawn(s, "Beacon", nullptr, beaconMesh, glow);
  auto* follow = beacon->addComponent<DoubleTransformObject>();
  follow->originalObject = &truck->transform();
  follow->offset = vec3(0, 1.3f, 0);  // above the cab: the truck's origin is over its roof

  // Camera rigs, each a MainCamera; the switcher keeps exactly one active.
  GameObject* chase = s.createObject("Chase Camera");
  chase->tag = "MainCamera";
  auto* chaseRig = chase->addComponent<CameraTarget>();
  chaseRig->_position = vec3(-7, 6.5f, -9);  // behind, above and beside, clear of the trailer
  chaseRig->speed = 4;
  chase->addComponent<Camera>()->clearColor = vec4(0.55f, 0.75f, 0.95f, 1);
  chase->addComponent<AudioListener>();

  // The orbit rig turns about the car's origin above its roof, starting a little to the left
  // and looking down, so neither the trailer nor the ground pull-in hides the car.
  GameObject* orbit = s.createObject("Orbit Camera Rig");
  orbit->transform().setRotation(fromEuler({15, 35, 0}));
  orbit->addComponent<CameraFreeLook>()->sensitivity = 2;
  GameObject* orbitCam = s.createObject("Orbit Camera", &orbit->transform());
  orbitCam->tag = "MainCamera";
  orbitCam->transform().setLocalPosition(vec3(0, 0.5f, 0));
  orbitCam->addComponent<Camera>()->clearColor = vec4(0.55f, 0.75f, 0.95f, 1);
  orbitCam->addComponent<AudioListener>();

  GameObject* fly = s.createObject("Fly Camera");
  fly->tag = "MainCamera";
  fly->transform().setPosition(vec3(0, 6, -20));
  fly->addComponent<FlyCameraBehaviour>();
  fly->addComponent<Camera>()->clearColor = vec4(0.55f, 0.75f, 0.95f, 1);
  fly->addComponent<AudioListener>();

  // The sandbox opens in a landscape window: its UI is laid out on a landscape canvas.
  GameObject* canvasObject = s.createObject("Canvas");
  canvasObject->addComponent<Canvas>()->referenceResolution = vec2(1920, 1080);
  Transform* canvas = &canvasObject->transform();
  GameObject* help = helpPanel(s, canvas);

  // Last, so every rig and car it reaches at creation is already built.
  GameObject* switcherObject = s.createObject("Camera Switcher");
  auto* sw = switcherObject->addComponent<SetCamera>();
  sw->cameras = {chase, orbit, fly};
  sw->cars = {&truck->gameObject(), &coupe->gameObject()};
  sw->ui = help;
  accelerator(s, canvas, sw, "Forward", vec2(1740, 310), "FORWARD");
  accelerator(s, canvas, sw, "Backward", vec2(1740, 130), "REVERSE");

  auto* controls = s.createObject("Sandbox Controls")->addComponent<SandboxControls>();
  controls->switcher = sw;
  controls->trailers = {towed};
  Ref<SandboxControls> starter = controls;
  pad(s, canvas, "Start", vec2(1420, 130), "START", vec4(0.12f, 0.35f, 0.15f, 0.6f))
      ->onPress.push_back([starter] {
        if (SandboxControls* c = starter.get()) c->StartEngine();
      });
}

}  // namespace tr
