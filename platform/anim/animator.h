#pragma once
// Animator: plays states by name (each state a clip). AnimationPlayer: plays its default clip,
// by itself when enabled if playAutomatically, and calls the clip's events. Both advance on
// scaled time at the animation stage of the frame.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"
#include "platform/core/scene_system.h"

namespace tr {

class Scene;

// Shared playback of one clip on one object.
struct ClipPlayback {
  Ref<AnimationClip> clip;
  float time = 0;
  bool playing = false;
  void start(Ref<AnimationClip> c) {
    clip = std::move(c);
    time = 0;
    playing = static_cast<bool>(clip);
  }
  // Advances, applies the curves to `root`'s hierarchy and fires events crossed.
  void advance(GameObject& root, float dt);
};

class Animator final : public Behaviour<Animator> {
 public:
  std::vector<std::pair<std::string, Ref<AnimationClip>>> states;
  float speed = 1;

  void addState(std::string stateName, const Ref<AnimationClip>& clip) {
    states.emplace_back(std::move(stateName), clip);
  }
  // Switches to the state at once, from its start; an unknown name is logged and ignored.
  void play(std::string_view state);
  const std::string& currentState() const { return current_; }
  float stateTime() const { return playback_.time; }

  void onEnable() override;
  void step(float dt);

 private:
  std::string current_;
  ClipPlayback playback_;
};

class AnimationPlayer final : public Behaviour<AnimationPlayer> {
 public:
  Ref<AnimationClip> clip;  // the default clip
  bool playAutomatically = true;

  void play();
  void stop();
  bool isPlaying() const { return playback_.playing; }
  float time() const { return playback_.time; }

  void onEnable() override;
  void onDisable() override;
  void step(float dt);

 private:
  ClipPlayback playback_;
};

class AnimationSystem final : public SceneSystem {
 public:
  explicit AnimationSystem(Scene&) {
    // Copies made in play (effects with an animation) find room.
    animators_.reserve(64);
    players_.reserve(128);
  }
  void add(Animator& a);
  void add(AnimationPlayer& p);
  void animate(const Time& time) override;

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<AnimationPlayer>> players_;
};

}  // namespace tr
