/*
 * Checks the OpenAL output by measuring the samples it renders, through a loopback device. The
 * fixture installs the audio service, then loads a scene with a listener and one speaker whose
 * clip is a 440 Hz sine. A test changes the source, runs frames and reads rendered(), which holds
 * the last frame's samples, so longer measurements are gathered frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/openal/openal_audio.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"

namespace tr::test {
namespace {

// Loudness of each channel and the pitch heard. All three stay 0 if nothing was rendered.
struct Measure {
  double rmsLeft = 0, rmsRight = 0, hz = 0;
};

// Plays a 440 Hz sine through the loopback device and measures 0.5 s of what is rendered.
struct Loopback : ::testing::Test {
  Engine engine;
  AudioSource* source = nullptr;
  OpenAlAudio* audio = nullptr;

  void SetUp() override {
    // The engine takes ownership of the service; audio is just a borrowed pointer to it.
    audio = &engine.installService(
        std::make_unique<OpenAlAudio>(engine, OpenAlAudio::Device::Loopback));
    ASSERT_TRUE(audio->ready());
    auto& clip = engine.assets().create<AudioClip>("A440");
    clip.sampleRate = 48000;
    synthTone(clip, {440, 0, 2.f, 0.5f, Wave::Sine, {0.f, 0.f, 1.f, 0.f}});
    engine.addScene("s", [&](Scene& s) {
      s.createObject("Ears")->addComponent<AudioListener>();
      source = s.createObject("Speaker")->addComponent<AudioSource>();
      source->clip = &clip;
    });
    engine.loadScene(0);
    // This frame also supplies the samples for the test of the buffer's size, which runs no frame
    // of its own.
    engine.runFrame(1 / 60.f);
  }

  Measure playAndMeasure(float seconds = 0.5f) {
    source->play();
    // The frame of the play is run but not measured.
    engine.runFrame(1 / 60.f);
    std::vector<float> left, right;
    // 0.5 s is 30 frames, or 24000 samples a channel at 48 kHz.
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      engine.runFrame(1 / 60.f);
      const auto& r = audio->rendered();
      // Samples are interleaved left, right; the bound i + 1 keeps the pair inside the buffer.
      for (size_t i = 0; i + 1 < r.size(); i += 2) {
        left.push_back(r[i]);
        right.push_back(r[i + 1]);
      }
    }
    Measure m;
    int crossings = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      m.rmsLeft += left[i] * left[i];
      m.rmsRight += right[i] * right[i];
      // A sine changes sign twice a cycle, so 440 Hz over 0.5 s gives about 440 crossings, and 440
      // / 2 / 0.5 is 440 again.
      if (i && (left[i - 1] < 0) != (left[i] < 0)) ++crossings;
    }
    if (!left.empty()) {
      m.rmsLeft = std::sqrt(m.rmsLeft / left.size());
      m.rmsRight = std::sqrt(m.rmsRight / left.size());
      m.hz = crossings / 2.0 / (left.size() / double(audio->sampleRate()));
    }
    return m;
  }
};

TEST_F(Loopback, RendersOneFramesShareOfSamplesEachFrame) {
  EXPECT_TRUE(audio->loopback());
  EXPECT_EQ(audio->rendered().size(), 2u * 800);  // 1/60 s at 48 kHz, stereo
}

TEST_F(Loopback, GainScalesAmplitudeAndPitchScalesFrequency) {
  Measure plain = playAndMeasure();
  EXPECT_GT(plain.rmsLeft, 0.1);
  EXPECT_NEAR(plain.rmsLeft, plain.rmsRight, 1e-3);
  EXPECT_NEAR(plain.hz, 440, 5);

  source->volume = 0.5f;
  Measure half = playAndMeasure();
  EXPECT_NEAR(half.rmsLeft / plain.rmsLeft, 0.5, 0.01);

  // Full volume comes back first, so the octave's loudness can be compared with the plain one.
  source->volume = 1;
  source->pitch = 2;
  Measure octave = playAndMeasure(0.4f);  // the 2 s clip lasts 1 s at pitch 2
  EXPECT_NEAR(octave.hz, 880, 10);
  EXPECT_NEAR(octave.rmsLeft, plain.rmsLeft, 0.02);

  source->pitch = 1;
  source->mute = true;
  EXPECT_LT(playAndMeasure(0.2f).rmsLeft, 1e-4);
}

TEST_F(Loopback, PositionedSourcePansTowardsItsSide) {
  source->spatialBlend = 1;
  source->transform().setPosition({2, 0, 0});
  Measure m = playAndMeasure(0.2f);
  EXPECT_GT(m.rmsRight, 0.05);
  EXPECT_LT(m.rmsLeft, m.rmsRight * 0.2);
}

TEST_F(Loopback, StoppedAndFinishedSourcesFallSilent) {
  playAndMeasure(0.1f);
  source->stop();
  // The peak below covers the second of these frames alone.
  engine.runFrames(2, 1 / 60.f);
  float peak = 0;
  for (float v : audio->rendered()) peak = std::max(peak, std::abs(v));
  EXPECT_EQ(peak, 0.f);

  source->play();  // runs to its end: 2 s, then silence and not playing
  // The clip lasts 120 frames, so 125 leave a few to spare for the start and the end.
  engine.runFrames(125, 1 / 60.f);
  EXPECT_FALSE(source->isPlaying());
  // One more frame, so the buffer read next was rendered wholly after the end.
  engine.runFrame(1 / 60.f);
  peak = 0;
  for (float v : audio->rendered()) peak = std::max(peak, std::abs(v));
  EXPECT_LT(peak, 1e-4);
}

// Sound emitters come and go during play: a voice whose source is destroyed leaves its AL source
// for the next, which sounds as a fresh one would, at its own settings, with nothing left over.
TEST_F(Loopback, ANewSourcePlaysOnTheVoiceAGoneSourceLeft) {
  const Measure first = playAndMeasure(0.2f);
  ASSERT_GT(first.rmsLeft, 0.01);
  EXPECT_EQ(audio->keptSources(), 0u);
  engine.scene()->destroy(source->gameObject());
  engine.runFrames(2, 1 / 60.f);
  EXPECT_EQ(audio->keptSources(), 1u);
  float peak = 0;
  for (float v : audio->rendered()) peak = std::max(peak, std::abs(v));
  EXPECT_EQ(peak, 0.f) << "the gone source's sound stops";

  AudioSource* next = engine.scene()->createObject("Next")->addComponent<AudioSource>();
  next->clip = engine.assets().find<AudioClip>("A440");
  next->volume = 0.5f;
  // playAndMeasure plays through this pointer, which until now refers to the destroyed component.
  source = next;
  const Measure second = playAndMeasure(0.2f);
  EXPECT_EQ(audio->keptSources(), 0u) << "the kept AL source was taken";
  // Half the volume must give half the RMS, within 5% of the first measurement.
  EXPECT_NEAR(second.rmsLeft, first.rmsLeft * 0.5, first.rmsLeft * 0.05);
  EXPECT_NEAR(second.hz, 440, 10);
}

}  // namespace
}  // namespace tr::test
