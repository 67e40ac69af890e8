#pragma once
// A sound as mono float PCM, made by the program (see synth.h). An asset: create it in the
// engine's store (engine.assets().create<AudioClip>("Coin")) so it outlives scene loads. The
// sound back-end reads the samples the first time the clip plays, so fill them in first.

#include <vector>

#include "platform/core/object.h"

namespace tr {

class AudioClip final : public Object {
 public:
  std::vector<float> samples;  // mono, -1 to 1
  int sampleRate = 44100;      // samples per second
  // Set before synthesis when nothing will play the clip: the synthesiser then gives it its
  // length and leaves the samples at zero, since only the length reaches the game.
  bool silent = false;

  // Seconds.
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                          : 0.f;
  }
};

}  // namespace tr
