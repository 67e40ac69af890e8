#pragma once
// The OpenAL Soft back-end: each frame it mirrors the loaded scene's audio sources onto AL
// sources (gain, pitch, loop, position relative to the listener, play and stop). The model in
// audio_source.h decides what plays; this only makes it heard.
//
// It opens the default device; when none opens (no sound card) it renders into OpenAL Soft's
// loopback device instead, dt·rate frames each frame, so everything runs silently with the same
// timings, and the log says once that sound is off. Tests ask for the loopback device directly
// and read what was rendered.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_system.h"

namespace tr {

class AudioClip;
class AudioSource;
class Engine;
class Scene;

class OpenAlAudio final : public EngineService {
 public:
  enum class Device { Default, Loopback };
  explicit OpenAlAudio(Engine& engine, Device device = Device::Default);
  // What opening the default device does first to keep the sound libraries quiet. It sets an
  // environment variable, so a runner that opens the device on a worker (while other threads
  // may read the environment) calls it on its own thread first; doing it again does no harm.
  static void quietenSoundLibraries();
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  bool ready() const { return context_ != nullptr; }
  bool loopback() const { return loopback_; }
  int sampleRate() const { return rate_; }
  // Loopback only: the stereo float frames (left, right interleaved) rendered by the last frame.
  const std::vector<float>& rendered() const { return rendered_; }

  // While the game is paused (Engine::gamePaused) the playing voices are held and go on where
  // they stopped when it resumes.
  // Silences the device while the app is paused (no frames run then, so the model's clocks stand
  // still too) and resumes where it left off.
  void setDevicePaused(bool paused);
  // AL sources kept for new voices (their sources gone).
  size_t keptSources() const { return spareSources_.size(); }

  void endOfFrame() override;
  void beforeSceneUnload() override;
  // The scene's clips are made into buffers now, not at their first play.
  void sceneLoaded() override;

 private:
  struct Voice {
    uint64_t key = 0;  // the audio source's
    unsigned source = 0;
    uint32_t playCount = 0;
    bool playing = false;
  };
  struct Listener {
    vec3 position;
    quat toListener;  // world directions into the listener's
  };
  unsigned bufferFor(const AudioClip& clip);
  void releaseVoices();
  // The stages of endOfFrame, in its order.
  void followGamePause();
  Listener findListener(Scene* scene) const;
  void dropGoneVoices();
  void mirror(AudioSource& source, const Listener& listener);
  void dropGoneBuffers();
  void renderLoopback();

  Engine& engine_;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  bool loopback_ = false;
  bool voicesPaused_ = false;  // held while the game is paused
  int rate_ = 48000;
  double pendingFrames_ = 0;
  std::vector<float> rendered_;
  // Keyed by the object's slot and generation, so a reused slot never finds a stale entry.
  std::unordered_map<uint64_t, unsigned> buffers_;  // clip → AL buffer
  // Audio source → AL source. A list, and sources of voices gone are kept for new voices, so a
  // sound started during play (a fresh emitter) takes no new entry or AL source.
  std::vector<Voice> voices_;
  std::vector<unsigned> spareSources_;
  std::vector<int16_t> pcm_;  // a clip's samples on their way into a buffer
};

}  // namespace tr
