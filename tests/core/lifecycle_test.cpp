#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace tr {
namespace {

struct Probe : Behaviour<Probe> {
  std::vector<std::string>* log = nullptr;
  void awake() override { log->push_back(name + ":awake"); }
  void start() override { log->push_back(name + ":start"); }
  void update() override { log->push_back(name + ":update"); }
};

TEST(Lifecycle, BuildThenStartThenUpdate) {
  std::vector<std::string> calls;
  Engine engine;
  engine.addScene("s", [&](Scene& s) {
    auto* p = s.createObject("a")->addComponent<Probe>();
    p->name = "a";
    p->log = &calls;
  });
  engine.loadScene(0);
  engine.runFrame(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:awake", "a:start", "a:update"}));
}

}  // namespace
}  // namespace tr
