#pragma once
// The engine the scene tests share: one scene that the test builds, run frame by frame at 60
// frames a second. The engine ends in TearDown, before any member of a derived fixture, so what
// a fixture hands the scene (call logs, counters, motors) outlives everything that may still
// write to it as the scene is torn down.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace tr::test {

inline constexpr float kFrame = 1.f / 60.f;

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() : engine(*owned_) {}
  void TearDown() override { owned_.reset(); }

  // Adds a scene built by `build`, loads it and runs its first frame.
  Scene& load(std::function<void(Scene&)> build, float firstFrame = kFrame) {
    const int index = engine.addScene("test", std::move(build));
    engine.loadScene(index);
    engine.runFrame(firstFrame);
    return *engine.scene();
  }
  void frames(int n) { engine.runFrames(n, kFrame); }
  // Runs frames until `done` holds, for at most `limit` seconds of simulated time: a regression
  // that never gets there fails the test in seconds instead of hanging it.
  template <class Done>
  bool runUntil(Done&& done, float limit) {
    for (int i = 0; !done(); ++i) {
      if (i >= static_cast<int>(limit * 60.f)) {
        ADD_FAILURE() << "not reached within " << limit << " s of simulated time";
        return false;
      }
      engine.runFrame(kFrame);
    }
    return true;
  }
  // Whole frames closest to `s` seconds.
  void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

  // A finger, one frame for each step: down at `at`, moved to `to`, lifted at `at`. A tap is a
  // press and a release, two frames.
  void press(vec2 at) {
    engine.input().pointerPressed(at);
    frames(1);
  }
  void drag(vec2 to) {
    engine.input().pointerMoved(to);
    frames(1);
  }
  void release(vec2 at) {
    engine.input().pointerReleased(at);
    frames(1);
  }
  void tap(vec2 at) {
    press(at);
    release(at);
  }
  // The key is down for one frame, then let go: the next frame sees the release.
  void tap(Key k) {
    engine.input().keyPressed(k);
    frames(1);
    engine.input().keyReleased(k);
  }

 private:
  std::unique_ptr<Engine> owned_ = std::make_unique<Engine>();

 protected:
  Engine& engine;
};

}  // namespace tr::test
