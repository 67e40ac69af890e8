#pragma once
// Shared by the core tests: an engine with one scene built by the test, and a component that
// writes every entry point it receives into a call log, tagged with the frame it came in.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {

using Calls = std::vector<std::string>;

// Every entry point, each with an optional action the test hooks in.
class Recorder : public Behaviour<Recorder> {
 public:
  Calls* calls = nullptr;
  std::string label;
  bool logFixed = false;  // most frames hold a physics step; tests of other stages leave it out
  std::function<void(Recorder&)> onAwake, onStart, onUpdate, onFixed, onLate;

  void awake() override { hit("awake", onAwake); }
  void onEnable() override { note("onEnable"); }
  void start() override { hit("start", onStart); }
  void update() override { hit("update", onUpdate); }
  void fixedUpdate() override {
    if (logFixed) note("fixedUpdate");
    if (onFixed) onFixed(*this);
  }
  void lateUpdate() override { hit("lateUpdate", onLate); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

  void note(const std::string& what) {
    if (calls) calls->push_back(label + ":" + what);
  }

 private:
  void hit(const char* what, std::function<void(Recorder&)>& action) {
    note(what);
    if (action) action(*this);
  }
};

// No per-frame entry point: it must never sit in the per-frame lists.
class Passive : public Behaviour<Passive> {
 public:
  Calls* calls = nullptr;
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

 private:
  void note(const char* what) {
    if (calls) calls->push_back(std::string("passive:") + what);
  }
};

// An engine whose scene is whatever the test builds, with the call log its recorders write.
class SceneTest : public EngineFixture {
 protected:
  Calls calls;  // outlives the engine (which ends in TearDown): the scene's teardown logs into it

  Scene& loadEmpty() {
    return load([](Scene&) {});
  }
  Recorder* recorder(GameObject& go, std::string label) {
    auto* r = go.addComponent<Recorder>();
    r->calls = &calls;
    r->label = std::move(label);
    return r;
  }
  // The calls logged so far, then forgets them.
  Calls take() { return std::exchange(calls, {}); }
};

}  // namespace tr::test
