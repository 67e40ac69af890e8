/*
 * Builds sounds by writing float samples straight into a clip. All but the noise burst are sums of
 * tones: the buffer is sized and zeroed first, then addTone mixes enveloped oscillators into it,
 * so layers may overlap in any order. A silent clip returns after the sizing step, which must
 * therefore come first. The arpeggio and the music loop overlap tones freely and scale the
 * finished mix down at the end. Noise state lives inside each call, so equal arguments give equal
 * samples.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace tr {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// xorshift32: small, fast and the same everywhere.
struct Noise {
  uint32_t state;
  // Zero is a fixed point of the shifts and xors, so a zero seed would repeat one value for ever;
  // it is swapped for a nonzero constant.
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // A 32-bit state over 2^31 lies between 0 and 2; taking 1 away centres it on zero.
    return static_cast<float>(state) / 2147483648.f - 1.f;
  }
};

float waveAt(Wave w, float phase, Noise& noise) {  // phase in cycles, 0 to 1
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1. The wave starts at its trough, so a tone
    // relies on its attack to begin without a click.
    case Wave::Triangle: return 1 - 4 * std::abs(phase - 0.5f);
    case Wave::Square: return phase < 0.5f ? 1.f : -1.f;
    case Wave::Saw: return 2 * phase - 1;
    case Wave::Noise: return noise.next();
  }
  return 0;
}

size_t sampleCount(const AudioClip& clip, float seconds) {
  // The half rounds to the nearest sample; a negative length counts as zero.
  return static_cast<size_t>(std::max(0.f, seconds) * static_cast<float>(clip.sampleRate) + 0.5f);
}

// Adds one tone into `out` starting at sample `start`, wrapping past the end when `wrap`.
void addTone(std::vector<float>& out, int rate, size_t start, const Tone& tone, bool wrap,
             uint32_t seed = 7) {
  // Truncates where sampleCount rounds, so a tone starting at 0 fits a buffer sized for the same
  // length.
  const size_t n = static_cast<size_t>(tone.seconds * static_cast<float>(rate));
  Noise noise(seed);
  const float f0 = tone.frequency;
  const float f1 = tone.endFrequency > 0 ? tone.endFrequency : tone.frequency;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t at = start + i;
    if (at >= out.size()) {
      // The empty check also guards the modulo below against a zero divisor.
      if (!wrap || out.empty()) break;
      at %= out.size();
    }
    float t = static_cast<float>(i) / static_cast<float>(rate);
    float k = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.f;
    // Equal times give equal ratios: a sweep from 120 to 45 Hz passes about 73 Hz halfway. The
    // start frequency is a divisor here, so it must not be zero.
    float f = f0 * std::pow(f1 / f0, k);
    out[at] += tone.amplitude * envelopeAt(tone.envelope, t, tone.seconds) *
               waveAt(tone.wave, static_cast<float>(phase), noise);
    // Phase is accumulated step by step because the frequency may change at each sample; keeping
    // only the fraction holds it in waveAt's range.
    phase += f / static_cast<double>(rate);
    phase -= std::floor(phase);
  }
}

// Only ever turns down: a mix already under the peak keeps its level.
void normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > peak && m > 0)
    for (float& v : s) v *= peak / m;
}

}  // namespace

float noteHz(int midiNote) {
  return 440.f * std::pow(2.f, static_cast<float>(midiNote - 69) / 12.f);
}

float envelopeAt(const Envelope& e, float t, float seconds) {
  if (t < 0 || t > seconds) return 0;
  float level;
  if (e.attack > 0 && t < e.attack) {
    level = t / e.attack;
  } else if (e.decay > 0 && t < e.attack + e.decay) {
    level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
  } else {
    level = e.sustain;
  }
  float untilEnd = seconds - t;
  // Release scales whatever level the earlier stages gave, so it reaches zero even if it overlaps
  // them. With the default tone at 0.16 s of 0.2, 0.04 s remain of a 0.08 s release, and 0.6
  // becomes 0.3.
  if (e.release > 0 && untilEnd < e.release) level *= untilEnd / e.release;
  return level;
}

void synthTone(AudioClip& clip, const Tone& tone) {
  clip.samples.assign(sampleCount(clip, tone.seconds), 0.f);
  if (clip.silent) return;
  addTone(clip.samples, clip.sampleRate, 0, tone, false);
}

void synthSweep(AudioClip& clip, float fromHz, float toHz, float seconds, Wave wave,
                float amplitude) {
  Tone t;
  t.frequency = fromHz;
  t.endFrequency = toHz;
  t.seconds = seconds;
  t.wave = wave;
  t.amplitude = amplitude;
  // The release is at most half the length, so a 0.1 s sweep fades over its last 0.05 s.
  t.envelope = {0.01f, 0.f, 1.f, std::min(0.1f, seconds * 0.5f)};
  synthTone(clip, t);
}

void synthNoiseBurst(AudioClip& clip, float seconds, float amplitude, float brightness,
                     uint32_t seed) {
  const size_t n = sampleCount(clip, seconds);
  clip.samples.assign(n, 0.f);
  if (clip.silent) return;
  Noise noise(seed);
  // One-pole low-pass; the coefficient is the share of the new sample let through.
  float a = std::clamp(0.02f + 0.98f * brightness * brightness, 0.01f, 1.f);
  float y = 0;
  // A fast attack and an exponential fall make it percussive.
  const float rate = static_cast<float>(clip.sampleRate);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    y += a * (noise.next() - y);
    // The level climbs for 2 ms from zero, while the exponential falls to about 0.7% by the end.
    float env = std::min(1.f, t / 0.002f) * std::exp(-5.f * t / std::max(0.01f, seconds));
    clip.samples[i] = y * env;
  }
  // The filter loses level when dull: bring the burst back to the asked peak.
  float m = 0;
  for (float v : clip.samples) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : clip.samples) v *= amplitude / m;
}

void synthChord(AudioClip& clip, std::span<const float> frequencies, float seconds, Wave wave,
                float amplitude, Envelope envelope) {
  clip.samples.assign(sampleCount(clip, seconds), 0.f);
  if (frequencies.empty() || clip.silent) return;
  for (float f : frequencies) {
    // Sharing the amplitude means the notes cannot exceed it even when their peaks coincide: three
    // notes at 0.5 get about 0.167 each.
    Tone t{f, 0, seconds, amplitude / static_cast<float>(frequencies.size()), wave, envelope};
    addTone(clip.samples, clip.sampleRate, 0, t, false);
  }
}

void synthArpeggio(AudioClip& clip, std::span<const float> frequencies, float noteSeconds,
                   Wave wave, float amplitude) {
  const size_t step = sampleCount(clip, noteSeconds);
  // The last note rings out a little longer.
  clip.samples.assign(step * frequencies.size() + step, 0.f);
  if (clip.silent) return;
  for (size_t i = 0; i < frequencies.size(); ++i) {
    bool last = i + 1 == frequencies.size();
    // Each note but the last runs a fifth of a step into the next. The last fills its own step and
    // the spare one: four 0.1 s notes end at 0.5 s.
    float len = noteSeconds * (last ? 2.f : 1.2f);
    Tone t{frequencies[i], 0, len, amplitude, wave, {0.004f, 0.04f, 0.5f, len * 0.6f}};
    addTone(clip.samples, clip.sampleRate, step * i, t, false);
  }
  normalise(clip.samples, 0.9f);
}

void synthMusicLoop(AudioClip& clip, float bpm) {
  const int rate = clip.sampleRate;
  const float beat = 60.f / std::max(40.f, bpm);
  constexpr int kBars = 4, kBeatsPerBar = 4;
  const float total = beat * kBars * kBeatsPerBar;
  clip.samples.assign(static_cast<size_t>(total * static_cast<float>(rate)), 0.f);
  if (clip.silent) return;
  // Positions are taken from the loop's start, so rounding never builds up from beat to beat.
  auto at = [&](float beats) {
    return static_cast<size_t>(beats * beat * static_cast<float>(rate));
  };

  // C, G, A minor, F: one chord a bar.
  const int roots[kBars] = {48, 43, 45, 41};
  // Semitones from root to third: 4 is major, 3 minor.
  const int thirds[kBars] = {4, 4, 3, 4};

  // Bass: root and fifth on the beats, a soft triangle.
  for (int bar = 0; bar < kBars; ++bar)
    for (int b = 0; b < kBeatsPerBar; ++b) {
      // Root on even beats, fifth on odd ones, an octave below the table: bar 0 plays 36, 43, 36,
      // 43.
      int note = roots[bar] - 12 + (b % 2 ? 7 : 0);
      Tone t{noteHz(note), 0, beat * 0.9f, 0.32f, Wave::Triangle, {0.005f, 0.1f, 0.7f, 0.08f}};
      addTone(clip.samples, rate, at(static_cast<float>(bar * kBeatsPerBar + b)), t, true);
    }

  // Pads: the chord held softly through each bar.
  for (int bar = 0; bar < kBars; ++bar)
    for (int interval : {0, thirds[bar], 7}) {
      Tone t{noteHz(roots[bar] + 12 + interval), 0, beat * kBeatsPerBar, 0.05f, Wave::Sine,
             {0.15f, 0.2f, 0.8f, 0.3f}};
      addTone(clip.samples, rate, at(static_cast<float>(bar * kBeatsPerBar)), t, true);
    }

  // Melody in eighths (MIDI notes, 0 a rest), over the chords above.
  const int melody[kBars][8] = {
      {72, 0, 76, 79, 76, 0, 74, 72},
      {71, 0, 74, 79, 77, 74, 71, 0},
      {72, 0, 76, 81, 79, 76, 72, 0},
      {77, 76, 74, 72, 74, 0, 67, 0},
  };
  for (int bar = 0; bar < kBars; ++bar)
    for (int e = 0; e < 8; ++e) {
      if (!melody[bar][e]) continue;
      // A note followed by a rest sounds through it, for nearly a whole beat. The bounds test
      // comes first, so a bar's last eighth is never held.
      bool held = e + 1 < 8 && !melody[bar][e + 1];
      float len = beat * (held ? 0.95f : 0.48f);
      Tone t{
          noteHz(melody[bar][e]), 0, len, 0.16f, Wave::Square, {0.004f, 0.06f, 0.45f, len * 0.5f}};
      Tone soft = t;  // a sine an octave down rounds off the square's edge
      soft.frequency *= 0.5f;
      soft.wave = Wave::Sine;
      soft.amplitude = 0.12f;
      size_t start = at(static_cast<float>(bar * kBeatsPerBar) + e * 0.5f);
      addTone(clip.samples, rate, start, t, true);
      addTone(clip.samples, rate, start, soft, true);
    }

  // Drums: kick on 1 and 3, snare on 2 and 4, closed hats on the eighths.
  uint32_t seed = 11;
  for (int bar = 0; bar < kBars; ++bar)
    for (int e = 0; e < 8; ++e) {
      float beats = static_cast<float>(bar * kBeatsPerBar) + e * 0.5f;
      // The extra kick on the final eighth leads back into the loop's start.
      if (e == 0 || e == 4 || (bar == 3 && e == 7)) {
        Tone kick{120, 45, 0.16f, 0.55f, Wave::Sine, {0.001f, 0.f, 1.f, 0.12f}};
        addTone(clip.samples, rate, at(beats), kick, true);
      }
      if (e == 2 || e == 6) {
        Tone snare{0, 0, 0.14f, 0.18f, Wave::Noise, {0.001f, 0.04f, 0.3f, 0.09f}};
        // Noise ignores pitch, but addTone still divides by the start frequency.
        snare.frequency = 200;
        addTone(clip.samples, rate, at(beats), snare, true, seed++);
        Tone body{190, 150, 0.08f, 0.15f, Wave::Triangle, {0.001f, 0.02f, 0.4f, 0.05f}};
        addTone(clip.samples, rate, at(beats), body, true);
      }
      Tone hat{1000, 0, 0.03f, e % 2 ? 0.04f : 0.06f, Wave::Noise, {0.0005f, 0.01f, 0.3f, 0.015f}};
      // Hats want only the hiss: a first difference of the noise takes the low end out.
      std::vector<float> tmp(static_cast<size_t>(0.03f * static_cast<float>(rate)) + 1, 0.f);
      // Rendered apart, so that the difference filters the hat alone and not the mix. The spare
      // zero at the end of the buffer lets the last difference bring the hat back to silence.
      addTone(tmp, rate, 0, hat, false, seed++);
      size_t start = at(beats);
      for (size_t i = 1; i < tmp.size(); ++i)
        clip.samples[(start + i) % clip.samples.size()] += tmp[i] - tmp[i - 1];
    }

  // One factor for the whole mix keeps the balance between the layers.
  normalise(clip.samples, 0.8f);
}

}  // namespace tr
