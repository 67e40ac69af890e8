/*
 * Simulates particles on the CPU. Enabling a system adds it once to its scene's registry, whose
 * animate steps the enabled systems by the frame's delta time. A step ages and moves the live
 * particles, drops the expired ones, then emits new ones while the system is playing. Size and
 * colour are not stored but worked out from age over life when asked.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace tr {

void ParticleSystem::onEnable() {
  scene().system<ParticleSystemRegistry>().add(*this);
  if (!seeded_) {
    random_->setSeed(id().index * 2654435761u + 17u);
    seeded_ = true;
  }
  makeRoom();
  if (playOnAwake) play();
}

void ParticleSystem::makeRoom() {
  // Room for eight bursts (gates in quick succession) and what the rate adds while the
  // longest-lived particle lives, so bursts during play do not grow the list.
  const float longest = lifetime * (1 + std::fabs(lifetimeJitter));
  // With 20 per burst, 100 per second, lifetime 1 and jitter 0.5 this reserves 160 + 150 + 1 = 311
  // places.
  const float fromRate = std::max(0.f, ratePerSecond) * std::max(0.f, longest);
  particles_->reserve(static_cast<size_t>(8 * std::max(0, burstCount)) +
                      static_cast<size_t>(std::min(fromRate, 4096.f)) + 1);
}

void ParticleSystem::onDisable() {
  playing_ = false;
  particles_->clear();
}

void ParticleSystem::play() {
  playing_ = true;
  emitTime_ = 0;
  emitCarry_ = 0;
  emit(burstCount);
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() { particles_->clear(); }

void ParticleSystem::emit(int count) {
  const Transform& t = transform();
  vec3 origin = worldSpace ? t.position() : vec3(0);
  quat rot = worldSpace ? t.rotation() : quat(1, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    // A direction inside the cone around up.
    float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.f, 180.f)));
    // An evenly drawn height spreads directions evenly over the sphere's cap; an evenly drawn
    // angle would crowd them round the axis.
    float z = random_->range(cosMax, 1.f);
    float phi = random_->range(0.f, 6.2831853f);
    float r = std::sqrt(std::max(0.f, 1 - z * z));
    vec3 dir = rot * vec3(r * std::cos(phi), z, r * std::sin(phi));
    float speed = startSpeed * (1 + speedJitter * random_->range(-1.f, 1.f));
    float life = lifetime * (1 + lifetimeJitter * random_->range(-1.f, 1.f));
    particles_->push_back({origin, dir * speed, 0, std::max(0.05f, life)});
  }
}

void ParticleSystem::step(float dt) {
  if (dt <= 0) return;
  auto& ps = *particles_;
  for (auto& p : ps) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(ps, [](const Particle& p) { return p.age >= p.life; });
  if (!playing_) return;
  emitTime_ += dt;
  if (ratePerSecond > 0 && (loop || emitTime_ <= duration)) {
    emitCarry_ += ratePerSecond * dt;
    // The fraction is carried over: 30 per second at 0.016 s adds up to 0.48, 0.96, 1.44, so the
    // third step emits one and keeps 0.44.
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    emit(n);
  }
  if (!loop && emitTime_ > std::max(duration, 0.f)) playing_ = false;
  if (loop && ratePerSecond <= 0 && emitTime_ >= duration) {
    emitTime_ = 0;
    emit(burstCount);
  }
}

float ParticleSystem::sizeAt(const Particle& p) const {
  float k = p.life > 0 ? p.age / p.life : 1;
  return startSize + (endSize - startSize) * k;
}

vec4 ParticleSystem::colorAt(const Particle& p) const {
  float k = p.life > 0 ? p.age / p.life : 1;
  return startColor + (endColor - startColor) * k;
}

void ParticleSystemRegistry::add(ParticleSystem& p) {
  for (auto& r : systems_)
    if (r.get() == &p) return;
  systems_.emplace_back(p);
}

void ParticleSystemRegistry::animate(const Time& time) {
  // Empty references go first, because the loop below dereferences what remains.
  std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
  for (auto& r : systems_)
    if (r->isActiveAndEnabled()) r->step(time.deltaTime);
}

}  // namespace tr
