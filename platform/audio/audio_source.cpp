/*
 * Keeps each source's play position without producing sound itself. A source joins its scene's
 * registry when enabled; play rewinds it and reports it as started, animate moves the clocks by
 * unscaled time, and endOfFrame traces the started sources and empties their list.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace tr {

void AudioSource::play() {
  if (!clip) return;
  playing_ = true;
  time_ = 0;
  ++playCount_;
  scene().system<AudioSourceRegistry>().started(*this);
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0;
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0.f;
  if (auto* mix = engine().findService<AudioMix>(); mix && mix->muted(group)) return 0.f;
  return std::clamp(volume, 0.f, 1.f);
}

void AudioSource::onEnable() {
  scene().system<AudioSourceRegistry>().add(*this);
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

// Pitch scales the clock: a 2-second clip at pitch 0.5 lasts 4 seconds, and a negative pitch holds
// it still.
void AudioSource::advance(float realSeconds) {
  if (!playing_) return;
  AudioClip* c = clip.get();
  float length = c ? c->length() : 0.f;
  if (length <= 0) {
    playing_ = false;  // the clip went away or is empty: nothing left to hear
    time_ = 0;
    return;
  }
  time_ += realSeconds * std::max(0.f, pitch);
  if (time_ < length) return;
  if (loop) {
    // The remainder copes with a step that spans several loops: 4.5 in a 2-second clip becomes
    // 0.5.
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

AudioSourceRegistry::AudioSourceRegistry(Scene& scene) : scene_(scene) {
  // Sounds started during play, and sources enabled then, find room ready.
  sources_.reserve(256);
  startedThisFrame_.reserve(64);
}

void AudioSourceRegistry::add(AudioSource& s) {
  Ref<AudioSource> ref(s);
  if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) sources_.push_back(ref);
}

// A source played twice in one frame is listed, and so traced, once.
void AudioSourceRegistry::started(AudioSource& s) {
  Ref<AudioSource> ref(s);
  if (std::find(startedThisFrame_.begin(), startedThisFrame_.end(), ref) == startedThisFrame_.end())
    startedThisFrame_.push_back(ref);
}

void AudioSourceRegistry::animate(const Time& time) {
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  // A sound started this frame is heard from now: its clock starts next frame.
  for (auto& r : sources_) {
    if (std::find(startedThisFrame_.begin(), startedThisFrame_.end(), r) != startedThisFrame_.end())
      continue;
    r->advance(time.unscaledDeltaTime);
  }
}

// Volume and pitch are read here rather than in play, so changes made after play in the same frame
// show in the trace.
void AudioSourceRegistry::endOfFrame() {
  Trace& trace = scene_.engine().trace();
  if (trace.on()) {
    for (auto& r : startedThisFrame_) {
      AudioSource* s = r.get();
      if (!s) continue;
      trace.event("sound")
          .str("object", s->gameObject().name)
          .str("clip", s->clip ? std::string_view(s->clip->name) : std::string_view())
          .num("volume", s->effectiveVolume())
          .num("pitch", s->pitch)
          .end();
    }
  }
  // Emptied even with tracing off, since animate would otherwise keep holding these sources'
  // clocks.
  startedThisFrame_.clear();
}

}  // namespace tr
