#include "platform/audio/openal/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include "platform/audio/openal/openal_ext.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/audio_source.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"

namespace tr {

namespace {

// The index goes in the high half and the generation in the low: index 3, generation 2 gives
// 0x300000002. idOf undoes it, so a key alone is enough to ask ObjectRegistry whether the object
// still lives.
uint64_t keyOf(ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; }
ObjectId idOf(uint64_t key) {
  return {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key & 0xffffffffu)};
}

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }

// Engine space has +z forward (left-handed); OpenAL has -z forward.
ALfloat alVec[3];
// The result points at the shared `alVec`, so it holds only until the next call.
const ALfloat* toAl(vec3 v) {
  alVec[0] = v.x;
  alVec[1] = v.y;
  alVec[2] = -v.z;
  return alVec;
}

#if !defined(__EMSCRIPTEN__)
extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
// In the browser OpenAL is Web Audio: no libraries below it to quieten.
void OpenAlAudio::quietenSoundLibraries() {}
#else
// Without a sound card the libraries under OpenAL print a dozen lines of their own; the player
// needs one: sound is off. A level the user set (ALSOFT_LOGLEVEL) is kept.
void OpenAlAudio::quietenSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Loaded here so the handler is set in the same library OpenAL's ALSA back-end loads later.
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(silentAlsaError);
}
#endif

OpenAlAudio::OpenAlAudio(Engine& engine, Device device) : engine_(engine) {
  if (device == Device::Default) quietenSoundLibraries();
  ALCdevice* d = device == Device::Default ? alcOpenDevice(nullptr) : nullptr;
  // There is no device here either because loopback was asked for or because the default one
  // failed, and only the second earns a warning. The lookup passes a null device, as none is open
  // yet.
  if (!d) {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (openLoopback) d = openLoopback(nullptr);
    if (d) {
      loopback_ = true;
      if (device == Device::Default) engine_.log().warn("Sound is off: no audio device opened");
    }
  }
  if (!d) {
    engine_.log().warn("Sound is off: OpenAL could not open a device");
    return;
  }
  device_ = d;
  ALCcontext* ctx = nullptr;
  if (loopback_) {
    // A loopback device plays to no hardware that could settle a format, so the context has to
    // name one. Stereo floats match how endOfFrame sizes `rendered_`, and the closing 0 ends the
    // list.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            rate_,
                            0};
    ctx = alcCreateContext(d, attrs);
  } else {
    ctx = alcCreateContext(d, nullptr);
    ALCint freq = 0;
    alcGetIntegerv(d, ALC_FREQUENCY, 1, &freq);
    if (freq > 0) rate_ = freq;
  }
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    engine_.log().warn("Sound is off: OpenAL could not make a context");
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(d);
    device_ = nullptr;
    return;
  }
  context_ = ctx;
}

OpenAlAudio::~OpenAlAudio() {
  if (!context_) return;
  // AL won't delete a buffer that a source still holds, so the sources are emptied and deleted
  // first, then the buffers, and only then the context they belong to and the device.
  releaseVoices();
  for (unsigned source : spareSources_) alDeleteSources(1, &source);
  spareSources_.clear();
  for (auto& [key, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(dev(device_));
}

unsigned OpenAlAudio::bufferFor(const AudioClip& clip) {
  uint64_t key = keyOf(clip.id());
  if (auto it = buffers_.find(key); it != buffers_.end()) return it->second;
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // Mono, so positioned sources pan.
  std::vector<int16_t>& pcm = pcm_;
  pcm.resize(clip.samples.size());
  // Clamped before scaling, since a sample above 1 would overflow 16 bits: 1.5 becomes 32767 and
  // 0.5 becomes 16384.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.samples[i], -1.f, 1.f) * 32767.f));
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2),
               std::max(1, clip.sampleRate));
  buffers_.emplace(key, buffer);
  return buffer;
}

void OpenAlAudio::releaseVoices() {
  // Silent and empty, kept for the next scene's voices.
  for (Voice& v : voices_) {
    // AL refuses to change the buffer of a playing source, so the stop comes first.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    spareSources_.push_back(v.source);
  }
  voices_.clear();
}

void OpenAlAudio::sceneLoaded() {
  if (!context_ || !engine_.scene()) return;
  engine_.scene()->assets().forEach<AudioClip>([this](const AudioClip& clip) {
    if (!clip.samples.empty()) bufferFor(clip);
  });
  buffers_.reserve(buffers_.size() * 2);
  voices_.reserve(256);
  spareSources_.reserve(256);
}

void OpenAlAudio::setDevicePaused(bool paused) {
  if (!context_ || loopback_) return;  // a loopback device only renders when asked
  if (!alcIsExtensionPresent(dev(device_), "ALC_SOFT_pause_device")) return;
  const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  if (auto fn = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(dev(device_), name)))
    fn(dev(device_));
}

void OpenAlAudio::beforeSceneUnload() {
  if (context_) releaseVoices();
}

// Each frame, in order: the game's pause held or released, the listener found, the voices of
// sources gone dropped, every source mirrored onto its voice, the buffers of clips gone deleted,
// and (without a device) this frame's samples rendered.
void OpenAlAudio::endOfFrame() {
  if (!context_) return;
  followGamePause();
  if (voicesPaused_) return;
  Scene* scene = engine_.scene();
  const Listener listener = findListener(scene);
  dropGoneVoices();
  if (auto* registry = scene ? scene->findSystem<AudioSourceRegistry>() : nullptr) {
    for (const Ref<AudioSource>& ref : registry->sources())
      if (AudioSource* s = ref.get()) mirror(*s, listener);
  }
  dropGoneBuffers();
  if (loopback_) renderLoopback();
}

void OpenAlAudio::followGamePause() {
  if (engine_.gamePaused() == voicesPaused_) return;
  voicesPaused_ = engine_.gamePaused();
  for (Voice& v : voices_)
    if (v.playing) voicesPaused_ ? alSourcePause(v.source) : alSourcePlay(v.source);
}

// An AudioListener, else the main camera, else the origin.
OpenAlAudio::Listener OpenAlAudio::findListener(Scene* scene) const {
  vec3 listenerPos(0);
  quat listenerRot(1, 0, 0, 0);
  if (scene) {
    const Component* at = scene->findComponent<AudioListener>();
    if (!at) at = engine_.mainCamera();
    if (at) {
      listenerPos = at->transform().position();
      listenerRot = at->transform().rotation();
    }
  }
  return {listenerPos, glm::inverse(listenerRot)};
}

// Voices whose source has gone; their AL sources wait, silent and empty, for new voices.
void OpenAlAudio::dropGoneVoices() {
  std::erase_if(voices_, [this](const Voice& v) {
    if (ObjectRegistry::find(idOf(v.key))) return false;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    spareSources_.push_back(v.source);
    return true;
  });
}

void OpenAlAudio::mirror(AudioSource& s, const Listener& listener) {
  uint64_t key = keyOf(s.id());
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [key](const Voice& v) { return v.key == key; });
  if (it == voices_.end()) {
    if (!s.isPlaying()) return;  // never played: no voice yet
    Voice v;
    v.key = key;
    if (!spareSources_.empty()) {
      v.source = spareSources_.back();
      spareSources_.pop_back();
    } else {
      alGenSources(1, &v.source);
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    voices_.push_back(v);
    it = voices_.end() - 1;
  }
  Voice& v = *it;
  alSourcef(v.source, AL_GAIN, s.effectiveVolume());
  alSourcef(v.source, AL_PITCH, std::max(0.01f, s.pitch));
  alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  vec3 rel = listener.toListener * (s.transform().position() - listener.position);
  alSourcefv(v.source, AL_POSITION, toAl(rel * std::clamp(s.spatialBlend, 0.f, 1.f)));

  bool restarted = s.playCount() != v.playCount;
  if (s.isPlaying() && (restarted || !v.playing)) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(bufferFor(*s.clip)));
    alSourcePlay(v.source);
  } else if (!s.isPlaying() && v.playing) {
    alSourceStop(v.source);
  }
  v.playing = s.isPlaying();
  v.playCount = s.playCount();
}

// Buffers of clips that have gone, once no voice holds them.
void OpenAlAudio::dropGoneBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (ObjectRegistry::find(idOf(it->first))) {
      ++it;
      continue;
    }
    bool used = false;
    for (Voice& v : voices_) {
      ALint b = 0;
      alGetSourcei(v.source, AL_BUFFER, &b);
      if (static_cast<unsigned>(b) == it->second) {
        if (v.playing) {
          used = true;
        } else {
          alSourcei(v.source, AL_BUFFER, 0);
        }
      }
    }
    if (used) {
      ++it;
      continue;
    }
    alDeleteBuffers(1, &it->second);
    it = buffers_.erase(it);
  }
}

// This frame's share of real time, carrying the fraction.
void OpenAlAudio::renderLoopback() {
  pendingFrames_ += static_cast<double>(engine_.time().unscaledDeltaTime) * rate_;
  auto frames = static_cast<size_t>(pendingFrames_);
  pendingFrames_ -= static_cast<double>(frames);
  rendered_.assign(frames * 2, 0.f);
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
      alcGetProcAddress(dev(device_), "alcRenderSamplesSOFT"));
  if (render && frames) render(dev(device_), rendered_.data(), static_cast<ALCsizei>(frames));
}

}  // namespace tr
