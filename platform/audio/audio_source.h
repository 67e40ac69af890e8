#pragma once
// A sound source on a scene object. The source keeps its own time whether or not a sound device
// exists: the scene's AudioSourceRegistry advances playing sources at the animation stage by the
// real frame time times the pitch and stops a non-looping one at the clip's end, so logic that
// waits on isPlaying behaves the same headless. A back-end (OpenAL) mirrors this state onto the
// device; it never decides it.

#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/scene_system.h"

namespace tr {

class Engine;
class Scene;

// What a sound is, for the player's switches: music, or everything else.
enum class AudioGroup : uint8_t { Effects, Music };

// The player's mix: a group switched off is heard at volume 0 and keeps time, like a muted
// source. Lives as long as the engine, so a switch holds across scene loads.
class AudioMix final : public EngineService {
 public:
  explicit AudioMix(Engine&) {}
  bool muted(AudioGroup g) const { return g == AudioGroup::Music ? musicMuted_ : effectsMuted_; }
  void setMuted(AudioGroup g, bool on) {
    (g == AudioGroup::Music ? musicMuted_ : effectsMuted_) = on;
  }

 private:
  bool effectsMuted_ = false, musicMuted_ = false;
};

class AudioSource final : public Behaviour<AudioSource> {
 public:
  Ref<AudioClip> clip;
  float volume = 1;  // 0 to 1, linear amplitude
  float pitch = 1;   // playback speed: 2 plays an octave higher and twice as fast
  bool loop = false;
  bool mute = false;         // heard at volume 0, but keeps time
  bool playOnAwake = false;  // plays when enabled
  float spatialBlend = 0;    // 0: plain stereo, 1: positioned in the world relative to the listener
  AudioGroup group = AudioGroup::Effects;

  // Starts the clip from its beginning (again, if it is playing). Without a clip nothing plays.
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }  // seconds into the clip
  // The volume the source is heard at: 0 when muted or its group is switched off.
  float effectiveVolume() const;
  // Counts the plays, so a back-end can tell a restart from a source that kept playing.
  uint32_t playCount() const { return playCount_; }

  void onEnable() override;
  void onDisable() override;

  // Advances the clock by `realSeconds` of real time (called by the registry).
  void advance(float realSeconds);

 private:
  bool playing_ = false;
  float time_ = 0;
  uint32_t playCount_ = 0;
};

// The scene's audio sources, their clocks, and the trace of sounds started. Sounds are traced at
// the end of the frame, so a volume or pitch set in the same frame as the play is the one written.
class AudioSourceRegistry final : public SceneSystem {
 public:
  explicit AudioSourceRegistry(Scene& scene);
  void add(AudioSource& s);
  void started(AudioSource& s);
  // Room for `more` sources beyond those listed now (copies that will be enabled in play).
  void reserve(size_t more) { sources_.reserve(sources_.size() + more); }
  void animate(const Time& time) override;
  void endOfFrame() override;
  // Live sources, in the order they were first enabled.
  const std::vector<Ref<AudioSource>>& sources() const { return sources_; }

 private:
  Scene& scene_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioSource>> startedThisFrame_;
};

// Where the sound is heard from: put one on the main camera.
class AudioListener final : public Behaviour<AudioListener> {};

}  // namespace tr
