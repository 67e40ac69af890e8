/*
 * Builds a level in code so that tests can drive the real controller, steering and camera. `load`
 * gives the engine a builder that runs `build` and then the test's own changes, all before the
 * first frame, so start-up code already sees those changes. `build` wires the components to each
 * other and leaves raw pointers to them in `level`. A scene reload runs the same builder again and
 * refills `level`, so a pointer copied out before a reload must not be used after it.
 */
#pragma once
// A small hand-built level for the game-flow tests: the controller with its labels, two throwable
// kinds, the runner on a steering node, the follow camera, the energy panel, the music holder and
// an obstacle generator with no layouts (so loading closes at once and places nothing).

#include <gtest/gtest.h>

#include <functional>

#include "course/obstacle_formation.h"
#include "game/audio_manager.h"
#include "game/camera_follow.h"
#include "game/game_manager.h"
#include "game/player_movement.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/vibration_device.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/game_flow_fixture.h"

namespace tr::test {

// Borrowed pointers: the scene owns the objects, and these hold only until the next load. In the
// two template lists the index is the kind.
struct Level {
  GameManager* gm = nullptr;
  PlayerMovement* steer = nullptr;
  CameraFollowToObject* follow = nullptr;
  Animator* animator = nullptr;
  AudioSource* music = nullptr;
  Transform* runner = nullptr;
  Transform* camera = nullptr;
  GameObject* touchpad = nullptr;
  GameObject* hint = nullptr;
  std::vector<GameObject*> heldTemplates, thrownTemplates;
};

class GameFixture : public GameFlowFixture {
 protected:
  Level level;

  void SetUp() override {
    GameFlowFixture::SetUp();
    engine.setScreenSize({540, 960});
  }

  // Builds the level (after `tune` has had its say on the controller) and runs its first frame.
  void load(const std::function<void(Scene&, Level&)>& tune = {}) {
    // `tune` is captured by value because the builder outlives this call: a later `loadScene(0)`
    // runs it again, when the caller's argument is gone. It comes after `build` so that it can
    // override what was set there.
    EngineFixture::load([this, tune](Scene& s) {
      build(s);
      if (tune) tune(s, level);
    });
  }

 private:
  // Makes a half-second clip with no content of its own, enough for an animator state to have a
  // name and a length. The scene's assets own it.
  static Ref<AnimationClip> clip(Scene& s, const char* name) {
    auto& c = s.assets().create<AnimationClip>(name);
    c.length = 0.5f;
    return c;
  }

  void build(Scene& s) {
    // Needed on a reload: the template lists are appended to below, so without this they would
    // keep dangling entries from the previous scene in front of the new ones.
    level = Level{};
    GameObject* root = s.createObject("Game Manager");
    GameManager* gm = root->addComponent<GameManager>();
    level.gm = gm;

    GameObject* cam = s.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->transform().setPosition({0, 4, -6});
    level.camera = &cam->transform();

    GameObject* steering = s.createObject("Steering");
    level.steer = steering->addComponent<PlayerMovement>();
    level.steer->clampvalue = 3;
    level.steer->speed = 10;
    // The runner hangs under the steering node, so sideways steering carries it while tests set
    // its local position freely. The node rests at the origin, so local and world positions agree
    // until something steers; the camera test counts on that.
    GameObject* runner = s.createObject("Runner", &steering->transform());
    level.runner = &runner->transform();
    level.animator = runner->addComponent<Animator>();
    level.animator->addState("Knock Back", clip(s, "knock"));
    level.animator->addState("Run", clip(s, "run"));
    level.animator->addState("Throw", clip(s, "throw"));
    GameObject* hold = s.createObject("Hold", &runner->transform());
    // Held and thrown templates carry a local position of (0, 0.1, 0.2), so a copy under this
    // point sits at (0, 1.1, 0.7) while the runner is at the origin.
    hold->transform().setLocalPosition({0, 1, 0.5f});
    GameObject* barPoint = s.createObject("Bar Point", &runner->transform());
    barPoint->transform().setLocalPosition({0, 2, 0});
    GameObject* throwHere = s.createObject("Throw Here");
    throwHere->transform().setPosition({0, 0, 40});
    GameObject* empty = s.createObject("Empty");

    GameObject* follow = s.createObject("Follow");
    level.follow = follow->addComponent<CameraFollowToObject>();
    level.follow->PlayerCharacter = runner->transform();
    level.follow->MainCamera = cam->transform();

    GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    // Puts a UI object under the canvas unless a parent is given.
    auto ui = [&](const char* name, Transform* parent = nullptr) {
      GameObject* go = s.createObject(name, parent ? parent : &canvas->transform());
      go->addComponent<UIRect>();
      return go;
    };
    GameObject* panel = ui("Energy Panel");
    panel->setActive(false);
    gm->EnergyPanel = panel;
    gm->EnergyBar = ui("Energy Bar", &panel->transform())->addComponent<Image>();
    gm->EnergyFadeRed = ui("Energy Red", &panel->transform())->addComponent<Image>();
    gm->EnergyFadeBlack = ui("Energy Black", &panel->transform())->addComponent<Image>();
    gm->TxtLevel = ui("Level Label")->addComponent<Text>();
    gm->TxtCoin = ui("Coin Label")->addComponent<Text>();
    gm->UIBG = ui("UI Background")->addComponent<Image>();
    level.hint = ui("Drag Hint");
    GameObject* pad = ui("Touch Pad");
    pad->getComponent<UIRect>()->size = {1080, 1600};
    pad->transform().setLocalPosition({540, 960, 0});
    pad->addComponent<Image>()->color.a = 0;
    TouchPad* touch = pad->addComponent<TouchPad>();
    level.touchpad = pad;
    // The handlers keep their own Ref instead of reading `level.steer`, so they stay tied to this
    // build's steering node after `level` has been refilled.
    Ref<PlayerMovement> steer(level.steer);
    touch->onPress.push_back([steer] { steer->OnTouchStart(); });
    touch->onRelease.push_back([steer] { steer->OnTouchLeave(); });
    level.steer->SwipeUI = level.hint;
    level.steer->SwipeTouchpad = pad;

    GameObject* musicHolder = s.createObject("Music");
    musicHolder->addComponent<AudioManager>();
    level.music = musicHolder->addComponent<AudioSource>();
    level.music->clip = s.assets().create<AudioClip>("music");
    level.music->clip->samples.assign(44100, 0.f);
    level.music->loop = true;
    // Starts silent, so a rise in volume can only come from the game.
    level.music->volume = 0;

    GameObject* course = s.createObject("Course");
    course->addComponent<ObstacleFormation>();
    // Looks the generator up when called, not when the level is built, so it finds whichever one
    // is alive by then. With none it returns an empty Routine instead of following a null
    // reference.
    gm->BuildCourse = [] {
      return ObstacleFormation::Instance ? ObstacleFormation::Instance->CreateObstacles()
                                         : Routine();
    };

    // The position in `ThrowableObject` is the kind, and the name ends in the same number, so a
    // test can tell from a copy's name which kind was chosen.
    for (int kind = 0; kind < 2; ++kind) {
      GameObject* held = s.createTemplate("Held " + std::to_string(kind));
      held->transform().setLocalPosition({0, 0.1f, 0.2f});
      GameObject* thrown = s.createTemplate("Thrown " + std::to_string(kind));
      thrown->transform().setLocalPosition({0, 0.1f, 0.2f});
      auto* body = thrown->addComponent<Rigidbody>();
      // Keeps physics from moving the copy while it waits at the hold point; the throw has to
      // clear this.
      body->isKinematic = true;
      thrown->addComponent<BoxCollider>();
      gm->ThrowableObject.push_back(ObjectPair{{held, thrown}});
      level.heldTemplates.push_back(held);
      level.thrownTemplates.push_back(thrown);
    }

    GameObject* emitter = s.createTemplate("Sound Emitter");
    emitter->addComponent<AudioSource>();
    gm->AudioSourcePrefab = emitter;
    gm->JumpClip = s.assets().create<AudioClip>("jump");
    gm->JumpClip->samples.assign(4410, 0.f);

    gm->EmptyGameobject = empty->transform();
    gm->ThrowableParent = hold->transform();
    gm->EnergybarWorldObject = barPoint->transform();
    gm->TheBossPlayer = runner->transform();
    gm->ThrowHere = throwHere->transform();
    // These must match the state names added to the runner's animator above.
    gm->AnimationType = {"Knock Back", "Run", "Throw"};
    gm->RunSpeed = 1;
    // Energy runs from 0 to 1, so the middle leaves room for both a gain and a loss.
    gm->energyvalue = 0.5f;
  }
};

}  // namespace tr::test
