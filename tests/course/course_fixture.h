#pragma once
// A controller with its energy display and loading screen, a music holder, a runner tagged
// "Player" and an obstacle generator over 17 marked templates, for the course tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "course/obstacle_formation.h"
#include "course/obstacle_manager.h"
#include "game/audio_manager.h"
#include "game/game_manager.h"
#include "game/player_movement.h"
#include "game/vibration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/vibration_device.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/game_flow_fixture.h"

namespace tr::test {

// `rows` written as in the data file: one "a b c" string a row.
inline ObstaclePositions layout(const std::vector<std::string>& rows) {
  ObstaclePositions p;
  for (auto& r : rows) {
    vec3 v;
    std::sscanf(r.c_str(), "%f %f %f", &v.x, &v.y, &v.z);
    p.Row.push_back(v);
  }
  return p;
}
inline ObstaclePositions uniformLayout(const std::string& row) {
  return layout(std::vector<std::string>(21, row));
}

class CourseFixture : public GameFlowFixture {
 protected:
  GameManager* gm = nullptr;
  ObstacleFormation* former = nullptr;
  AudioSource* music = nullptr;
  Collider* player = nullptr;
  Transform* container = nullptr;
  // Builds the scene and runs its first frame; the generator joins after the controller's
  // set-up, so it runs only when a test calls generate(). `more` runs once it exists.
  void load(const std::function<void(Scene&)>& more = {}) {
    Scene& s = EngineFixture::load([this](Scene& sc) { build(sc); });
    former = s.createObject("Former")->addComponent<ObstacleFormation>();
    former->ObstacleContainer = *container;
    former->XPosOffset = {-1, 0, 1};
    former->PairDistance = 0.25f;
    for (int i = 0; i < 17; ++i)
      former->PrefabObstacles.push_back(s.createTemplate("T" + std::to_string(i)));
    if (more) more(s);
  }
  void generate() { gm->startRoutine(former->CreateObstacles()); }

  // Placed obstacles: (template name, local position).
  std::vector<std::pair<std::string, vec3>> placed() const {
    std::vector<std::pair<std::string, vec3>> out;
    for (Transform* c : container->children())
      out.emplace_back(c->gameObject().name, c->localPosition());
    return out;
  }

 private:
  void build(Scene& s) {
    GameObject* root = s.createObject("Game Manager");
    gm = root->addComponent<GameManager>();
    GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto image = [&](const char* name) {
      GameObject* go = s.createObject(name, &canvas->transform());
      go->addComponent<UIRect>();
      return go->addComponent<Image>();
    };
    gm->EnergyBar = image("Energy Bar");
    gm->EnergyFadeRed = image("Energy Red");
    gm->EnergyFadeBlack = image("Energy Black");
    gm->EnergyFadeRed->color.a = 0;
    gm->EnergyFadeBlack->color.a = 0;
    gm->LoadingPanel = image("Loading Panel");
    gm->LoadingSlider = image("Loading Bar");
    gm->LoadingSlider->fillAmount = 0;
    gm->LoadingContainer = gm->LoadingSlider->transform();
    gm->Logo = image("Logo")->transform();
    gm->EnergyUpParticle = s.createObject("Up")->addComponent<ParticleSystem>();
    gm->EnergyDownParticle = s.createObject("Down")->addComponent<ParticleSystem>();
    gm->EnergyUpParticle->playOnAwake = false;
    gm->EnergyDownParticle->playOnAwake = false;
    gm->energyvalue = 0.5f;

    GameObject* steering = s.createObject("Steering");
    steering->addComponent<PlayerMovement>();
    GameObject* runner = s.createObject("Runner", &steering->transform());
    runner->tag = "Player";
    runner->addComponent<Rigidbody>()->isKinematic = true;
    player = runner->addComponent<BoxCollider>();
    player->trigger = true;
    gm->TheBossPlayer = runner->transform();

    GameObject* holder = s.createObject("Music");
    holder->addComponent<AudioManager>();
    music = holder->addComponent<AudioSource>();
    music->clip = s.assets().create<AudioClip>("music");
    music->clip->samples.assign(44100, 0.f);
    music->loop = true;
    music->volume = 0;

    GameObject* course = s.createObject("Course");
    container = &course->transform();
  }
};

}  // namespace tr::test
