#pragma once
// Billboard particles: a burst (and optionally a steady rate) of particles that fly from the
// object's position with a speed, fall with gravity and change colour and size over their life.
// Simulated on scaled time at the animation stage, also headless; the renderer draws them as
// camera-facing quads. Each system has its own generator so effects never disturb the game's
// shared random sequence.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/scene_system.h"
#include "platform/render/texture.h"

namespace tr {

class Scene;

class ParticleSystem final : public Behaviour<ParticleSystem> {
 public:
  int burstCount = 20;      // particles emitted at play
  float ratePerSecond = 0;  // further particles per second while playing (looping effects)
  float duration = 1;       // seconds of emission for rate-based effects
  bool loop = false;
  bool playOnAwake = true;
  float lifetime = 1;           // seconds
  float lifetimeJitter = 0.3f;  // fraction of lifetime varied at random
  float startSpeed = 3;         // world units per second
  float speedJitter = 0.5f;     // fraction
  float coneAngle = 60;         // degrees around the object's up (0: straight up, 180: sphere)
  float gravity = 4;            // world units per second squared, downwards
  float startSize = 0.3f, endSize = 0.05f;  // world units
  vec4 startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  bool worldSpace = true;  // false: particles move with the object
  Ref<Texture> texture;    // empty: a soft round dot
  bool additive = false;

  struct Particle {
    vec3 position, velocity;
    float age, life;
  };

  void play();
  void stop();  // stops emitting; live particles fade out
  void clear();
  bool isPlaying() const { return playing_ || !particles_->empty(); }
  const std::vector<Particle>& particles() const { return *particles_; }
  float sizeAt(const Particle& p) const;
  vec4 colorAt(const Particle& p) const;

  void onEnable() override;
  void onDisable() override;
  // A new copy (an effect's copy kept for play) makes its particles' room now.
  void copied() { makeRoom(); }
  void step(float dt);

 private:
  void emit(int count);
  void makeRoom();
  NotCopied<std::vector<Particle>> particles_;
  NotCopied<Random> random_;
  bool playing_ = false;
  float emitTime_ = 0, emitCarry_ = 0;
  bool seeded_ = false;
};

class ParticleSystemRegistry final : public SceneSystem {
 public:
  explicit ParticleSystemRegistry(Scene&) { systems_.reserve(128); }  // copies made in play fit
  void add(ParticleSystem& p);
  void animate(const Time& time) override;
  const std::vector<Ref<ParticleSystem>>& systems() const { return systems_; }

 private:
  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace tr
