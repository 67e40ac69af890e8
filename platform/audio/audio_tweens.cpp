/*
 * Fades a volume with a tween that blends from the level read at the call, not at its first step.
 */
#include "platform/audio/audio_tweens.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace tr {

Tween& tweenVolume(AudioSource& source, float to, float seconds) {
  Ref<AudioSource> ref(source);
  float from = source.volume;
  return source.engine().tweens().to(
      source, seconds, [ref, from, to](float k) { ref->volume = from + (to - from) * k; });
}

}  // namespace tr
