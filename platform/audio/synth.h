#pragma once
// Sound synthesis: the game's clips are made by the program. Each function replaces the clip's
// samples (mono, at the clip's sample rate) with the sound it describes. Noise comes from a
// generator of the synth's own, seeded per call, so sounds are the same on every run and never
// disturb the game's shared random sequence. A silent clip (AudioClip::silent) gets the length
// alone, its samples zero.

#include <cstdint>
#include <span>

namespace tr {

class AudioClip;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level, 0 to 1. The release is part of the
// sound's length: it starts `release` seconds before the end.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.6f;
  float release = 0.08f;
};

struct Tone {
  float frequency = 440;   // Hz at the start
  float endFrequency = 0;  // Hz at the end, for a sweep (exponential); 0: no sweep
  float seconds = 0.2f;
  float amplitude = 0.5f;  // peak, 0 to 1
  Wave wave = Wave::Sine;
  Envelope envelope;
};

// Envelope level at `t` seconds into a sound of `seconds`.
float envelopeAt(const Envelope& e, float t, float seconds);

void synthTone(AudioClip& clip, const Tone& tone);
// A pitch sweep from `fromHz` to `toHz`: risers, whooshes, falling "lose" sounds.
void synthSweep(AudioClip& clip, float fromHz, float toHz, float seconds, Wave wave = Wave::Sine,
                float amplitude = 0.5f);
// Noise through a one-pole low-pass: `brightness` 0 (dull thud) to 1 (hiss). Crashes, breaks.
void synthNoiseBurst(AudioClip& clip, float seconds, float amplitude = 0.5f,
                     float brightness = 0.6f, uint32_t seed = 1);
// Notes sounded together, each given in Hz, sharing the tone's shape; the sum keeps `amplitude`.
void synthChord(AudioClip& clip, std::span<const float> frequencies, float seconds,
                Wave wave = Wave::Triangle, float amplitude = 0.5f, Envelope envelope = {});
// Notes one after another (an arpeggio, a jingle): `noteSeconds` each.
void synthArpeggio(AudioClip& clip, std::span<const float> frequencies, float noteSeconds,
                   Wave wave = Wave::Square, float amplitude = 0.35f);
// A short looping music track: four bars of a melody over bass and drums at `bpm`, which loops
// without a seam (note tails wrap round to the start).
void synthMusicLoop(AudioClip& clip, float bpm = 112);

// Frequency of a MIDI note number (69 is A4, 440 Hz).
float noteHz(int midiNote);

}  // namespace tr
