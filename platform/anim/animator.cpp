/*
 * Samples clips and drives their playback. Starting a clip rewinds it; from then on the scene's
 * animation system steps each enabled component, and the step moves the clock, fires the events it
 * crossed and writes the curve values into the transforms. Components join the system when enabled
 * and leave its lists only after they are destroyed.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace tr {

vec3 AnimationClip::Curve::sample(float t) const {
  if (keys.empty()) return vec3(0);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t; the two early returns ensure that it and its predecessor
  // exist. Keys at 0 and 2 with values 0 and 10 give 2.5 at t 0.5.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Key& k) { return v < k.time; });
  const Key& b = *it;
  const Key& a = *(it - 1);
  float span = b.time - a.time;
  float k = span > 0 ? (t - a.time) / span : 1.f;
  return a.value + (b.value - a.value) * k;
}

namespace {
// Takes the first child that matches each name in turn. An empty path yields root itself, a
// missing name null.
Transform* findPath(Transform& root, const std::string& path) {
  Transform* t = &root;
  size_t start = 0;
  while (t && start < path.size()) {
    size_t end = path.find('/', start);
    std::string_view part(path.data() + start,
                          (end == std::string::npos ? path.size() : end) - start);
    Transform* next = nullptr;
    for (Transform* c : t->children())
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    t = next;
    start = end == std::string::npos ? path.size() : end + 1;
  }
  return t;
}
}  // namespace

void ClipPlayback::advance(GameObject& root, float dt) {
  AnimationClip* c = clip.get();
  if (!playing || !c) return;
  float before = time;
  time += dt;
  // The floor keeps the wrapping loop below finite for a clip of length 0.
  float length = std::max(c->length, 1e-4f);
  // Events between the old and the new time, across a loop if it wrapped.
  auto fire = [&](float from, float to) {
    for (auto& e : c->events)
      if (e.time > from && e.time <= to && e.action) e.action(root);
  };
  // The lower bound is exclusive, so -1 lets in an event keyed at 0.
  if (before == 0) fire(-1, std::min(time, length));
  else fire(before, std::min(time, length));
  if (time >= length) {
    if (c->loop) {
      while (time >= length) time -= length;
      // With length 1, a step from 0.9 to 1.2 fires the events up to 1, wraps, then fires those up
      // to 0.2.
      fire(-1, time);
    } else {
      time = length;
      playing = false;
    }
  }
  if (!clip) return;  // an event may have removed the object's clip
  for (auto& curve : c->curves) {
    Transform* t = findPath(root.transform(), curve.path);
    if (!t) continue;
    vec3 v = curve.sample(time);
    switch (curve.property) {
      case AnimationClip::Property::LocalPosition: t->setLocalPosition(v); break;
      case AnimationClip::Property::LocalEuler: t->setLocalRotation(fromEuler(v)); break;
      case AnimationClip::Property::LocalScale: t->setLocalScale(v); break;
    }
  }
}

void Animator::play(std::string_view state) {
  for (auto& [stateName, c] : states) {
    if (stateName == state) {
      current_ = stateName;
      playback_.start(c);
      return;
    }
  }
  log().write("Animator on " + gameObject().name + " has no state \"" + std::string(state) + "\"");
}

void Animator::onEnable() { scene().system<AnimationSystem>().add(*this); }

void Animator::step(float dt) { playback_.advance(gameObject(), dt * speed); }

void AnimationPlayer::play() { playback_.start(clip); }

void AnimationPlayer::stop() { playback_.playing = false; }

void AnimationPlayer::onEnable() {
  scene().system<AnimationSystem>().add(*this);
  if (playAutomatically) play();
}

// A disabled player loses its playback, whereas an Animator is merely not stepped and resumes
// where it stood.
void AnimationPlayer::onDisable() { playback_.playing = false; }

void AnimationPlayer::step(float dt) { playback_.advance(gameObject(), dt); }

// Every enable calls this, and a second entry would step the animator twice per frame.
void AnimationSystem::add(Animator& a) {
  for (auto& r : animators_)
    if (r.get() == &a) return;
  animators_.emplace_back(a);
}

void AnimationSystem::add(AnimationPlayer& p) {
  for (auto& r : players_)
    if (r.get() == &p) return;
  players_.emplace_back(p);
}

// Compacts while stepping: live entries slide down over dead ones, so A, dead, B becomes A, B.
// Indexing against the current size tolerates an event that adds an entry during the loop.
void AnimationSystem::animate(const Time& time) {
  size_t kept = 0;
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a) continue;
    animators_[kept++] = animators_[i];
    if (a->isActiveAndEnabled()) a->step(time.deltaTime);
  }
  animators_.resize(kept);
  kept = 0;
  for (size_t i = 0; i < players_.size(); ++i) {
    AnimationPlayer* p = players_[i].get();
    if (!p) continue;
    players_[kept++] = players_[i];
    if (p->isActiveAndEnabled()) p->step(time.deltaTime);
  }
  players_.resize(kept);
}

}  // namespace tr
