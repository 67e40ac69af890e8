#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_tweens.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

// A scene with one source playing a clip of `seconds`, and the trace written to a file.
struct AudioFixture : ::testing::Test {
  Engine engine;
  AudioSource* source = nullptr;
  TempDir dir{"tr_audio"};
  std::filesystem::path tracePath = dir / "trace.jsonl";

  void build(float seconds) {
    auto& clip = engine.assets().create<AudioClip>("Beep");
    clip.sampleRate = 1000;
    clip.samples.assign(static_cast<size_t>(seconds * 1000), 0.1f);
    engine.addScene("s", [&](Scene& s) {
      source = s.createObject("Speaker")->addComponent<AudioSource>();
      source->clip = &clip;
    });
    engine.loadScene(0);
    ASSERT_TRUE(engine.trace().open(tracePath.string()));
    engine.runFrame(1 / 60.f);
  }
  std::vector<nlohmann::json> sounds() {
    engine.trace().close();
    std::vector<nlohmann::json> out;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["ev"] == "sound") out.push_back(j);
    }
    return out;
  }
};

TEST_F(AudioFixture, NonLoopingSourceStopsAtClipEndOnRealTimeTimesPitch) {
  build(0.5f);
  engine.setTimeScale(0);  // sound runs on real time
  source->pitch = 2;
  source->play();
  engine.runFrame(0.1f);  // the frame of the play: the clock starts next frame
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0);
  engine.runFrame(0.1f);
  EXPECT_NEAR(source->time(), 0.2f, 1e-5);
  engine.runFrames(2, 0.07f);  // 0.48 s of the 0.5 s clip
  EXPECT_TRUE(source->isPlaying());
  engine.runFrame(0.01f);
  EXPECT_FALSE(source->isPlaying()) << source->time();
  EXPECT_FLOAT_EQ(source->time(), 0);
}

TEST_F(AudioFixture, LoopingSourceWrapsAndStopEnds) {
  build(0.25f);
  source->loop = true;
  source->play();
  engine.runFrame(0.1f);
  engine.runFrames(3, 0.1f);  // 0.3 s into a 0.25 s loop
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.05f, 1e-5);
  source->stop();
  engine.runFrame(0.1f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, TraceWritesTheVolumeAndPitchHeardAtTheEndOfThePlayFrame) {
  build(1);
  source->play();
  source->pitch = 1.5f;  // set after the play, in the same frame: it counts
  source->play();        // a second play in one frame is one sound
  engine.runFrame(1 / 60.f);
  source->mute = true;  // muted: started all the same, heard at 0
  source->volume = 0.7f;
  source->play();
  engine.runFrame(1 / 60.f);
  source->clip.reset();  // nothing to play: no sound
  source->play();
  engine.runFrame(1 / 60.f);

  auto s = sounds();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["object"], "Speaker");
  EXPECT_EQ(s[0]["clip"], "Beep");
  EXPECT_DOUBLE_EQ(s[0]["volume"].get<double>(), 1);
  EXPECT_DOUBLE_EQ(s[0]["pitch"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(s[1]["volume"].get<double>(), 0);
  EXPECT_EQ(s[1]["frame"].get<int>(), s[0]["frame"].get<int>() + 1);
}

TEST_F(AudioFixture, PlayOnAwakeAndDisableStops) {
  auto& clip = engine.assets().create<AudioClip>("Music");
  synthMusicLoop(clip);
  engine.addScene("s", [&](Scene& s) {
    source = s.createObject("Music")->addComponent<AudioSource>();
    source->clip = &clip;
    source->loop = true;
    source->playOnAwake = true;
  });
  engine.loadScene(0);
  engine.runFrame(1 / 60.f);
  EXPECT_TRUE(source->isPlaying());
  source->gameObject().setActive(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, VolumeTweenReachesItsEnd) {
  build(10);
  source->volume = 1;
  tweenVolume(*source, 0.2f, 0.5f).setEase(Ease::Linear);
  engine.runFrames(15, 1 / 60.f);
  EXPECT_NEAR(source->volume, 0.6f, 0.03f);
  engine.runFrames(30, 1 / 60.f);
  EXPECT_FLOAT_EQ(source->volume, 0.2f);
}

TEST(Synth, ClipsHaveTheirLengthsAndStayInRange) {
  AudioClip tone, noise, music, chord;
  synthTone(tone, {440, 0, 0.25f, 0.5f, Wave::Square, {}});
  synthNoiseBurst(noise, 0.3f, 0.7f, 0.2f);
  const float triad[] = {noteHz(60), noteHz(64), noteHz(67)};
  synthChord(chord, triad, 0.5f);
  synthMusicLoop(music, 120);
  EXPECT_NEAR(tone.length(), 0.25f, 1e-3);
  EXPECT_NEAR(noise.length(), 0.3f, 1e-3);
  EXPECT_NEAR(music.length(), 8.f, 1e-3);  // four bars of four beats at 120 bpm
  for (const AudioClip* c : {&tone, &noise, &music, &chord}) {
    float peak = 0;
    for (float v : c->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.f);
  }
  EXPECT_NEAR(noteHz(69), 440.f, 1e-3);
  EXPECT_NEAR(noteHz(81), 880.f, 1e-2);
  // The loop's seam: the last sample leads smoothly into the first.
  EXPECT_LT(std::abs(music.samples.back() - music.samples.front()), 0.2f);
}

}  // namespace
}  // namespace tr::test
