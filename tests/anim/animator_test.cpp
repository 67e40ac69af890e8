// Clips played through the real frame loop: keys sampled linearly on the object and on a
// descendant by path, loops and one-shot clips, events fired once per crossing, states switched
// by name, and all of it on scaled time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {
namespace {

using Prop = AnimationClip::Property;

class Animation : public EngineFixture {
 protected:
  GameObject* root = nullptr;
  GameObject* hand = nullptr;
  int fired = 0;  // the engine may still fire events as the scene goes: it lives in the fixture

  // A clip of `length` seconds moving its object from x 0 to x 10, scaling "Arm/Hand" from 1 to 3.
  AnimationClip& slide(Scene& s, const char* name, float length, bool loop) {
    auto& clip = s.assets().create<AnimationClip>(name);
    clip.length = length;
    clip.loop = loop;
    clip.curve("", Prop::LocalPosition).keys = {{0, vec3(0)}, {length, vec3(10, 0, 0)}};
    clip.curve("Arm/Hand", Prop::LocalScale).keys = {{0, vec3(1)}, {length, vec3(3)}};
    return clip;
  }
  void rig(Scene& s) {
    root = s.createObject("Root");
    GameObject* arm = s.createObject("Arm", &root->transform());
    hand = s.createObject("Hand", &arm->transform());
  }
  float x() const { return root->transform().localPosition().x; }
};

TEST_F(Animation, APlayerSamplesItsClipOnTheObjectAndItsPathAndLoops) {
  AnimationPlayer* player = nullptr;
  load([&](Scene& s) {
    rig(s);
    player = root->addComponent<AnimationPlayer>();
    player->clip = slide(s, "slide", 1, true);
  });
  frames(30);
  ASSERT_TRUE(player->isPlaying());
  const float t = player->time();
  EXPECT_GT(t, 0.4f);
  EXPECT_NEAR(x(), 10 * t, 1e-4f);
  EXPECT_NEAR(hand->transform().localScale().y, 1 + 2 * t, 1e-4f);
  frames(45);  // past the end: back to the start
  EXPECT_TRUE(player->isPlaying());
  EXPECT_LT(player->time(), t);
  EXPECT_NEAR(x(), 10 * player->time(), 1e-4f);
}

TEST_F(Animation, AOneShotClipStopsOnItsLastKeyAndAStoppedOneHolds) {
  AnimationPlayer* once = nullptr;
  load([&](Scene& s) {
    rig(s);
    once = root->addComponent<AnimationPlayer>();
    once->clip = slide(s, "once", 0.5f, false);
  });
  frames(60);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_FLOAT_EQ(x(), 10);
  once->play();  // from the start again
  frames(6);
  const float at = x();
  EXPECT_LT(at, 5);
  once->stop();
  frames(10);
  EXPECT_EQ(x(), at);
}

TEST_F(Animation, EventsFireOnceEachTimeTheyAreCrossedAlsoAcrossTheLoop) {
  AnimationPlayer* player = nullptr;
  load([&](Scene& s) {
    rig(s);
    player = root->addComponent<AnimationPlayer>();
    AnimationClip& clip = slide(s, "beat", 0.5f, true);
    clip.events.push_back({0.25f, [this](GameObject&) { ++fired; }});
    player->clip = clip;
  });
  // 2 s of frames from near the start: 0.25, 0.75, 1.25 and 1.75 s.
  ASSERT_LT(player->time(), 0.1f);
  frames(120);
  EXPECT_EQ(fired, 4);
}

TEST_F(Animation, AnAnimatorSwitchesStatesByNameFromTheirStartAndIgnoresUnknownOnes) {
  Animator* animator = nullptr;
  load([&](Scene& s) {
    rig(s);
    animator = root->addComponent<Animator>();
    animator->addState("Slow", slide(s, "slow", 4, true));
    animator->addState("Fast", slide(s, "fast", 1, true));
    animator->play("Slow");
  });
  frames(30);
  EXPECT_EQ(animator->currentState(), "Slow");
  EXPECT_NEAR(x(), 2.5f * animator->stateTime(), 1e-4f);

  animator->play("Fast");
  EXPECT_EQ(animator->stateTime(), 0);
  frames(12);
  EXPECT_NEAR(x(), 10 * animator->stateTime(), 1e-4f);

  const float before = animator->stateTime();
  animator->play("Jump");
  EXPECT_EQ(animator->currentState(), "Fast");
  EXPECT_EQ(animator->stateTime(), before);
  ASSERT_GT(engine.log().recent().size(), 0u);
  EXPECT_NE(engine.log().recent().back().find("no state \"Jump\""), std::string::npos)
      << engine.log().recent().back();

  animator->speed = 2;  // twice the clip's pace
  frames(6);
  EXPECT_NEAR(animator->stateTime() - before, 2 * 6 * kFrame, 1e-4f);
}

// Clips run on scaled time: a hidden game (time scale 0) holds every pose, half speed plays half.
TEST_F(Animation, ClipsFollowTheTimeScale) {
  AnimationPlayer* player = nullptr;
  load([&](Scene& s) {
    rig(s);
    player = root->addComponent<AnimationPlayer>();
    player->clip = slide(s, "slide", 10, true);
  });
  frames(10);
  const float t = player->time();
  engine.setTimeScale(0);
  frames(30);
  EXPECT_EQ(player->time(), t);
  engine.setTimeScale(0.5f);
  frames(30);
  EXPECT_NEAR(player->time() - t, 0.25f, 1e-4f);
}

}  // namespace
}  // namespace tr::test
