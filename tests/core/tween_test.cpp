// Tweens: easing curves, completion, their clock, and silence once their target is gone.

#include "platform/core/transform_tweens.h"
#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

// Checks the easing curves on their own, then runs tweens through the engine frame by frame to see
// what they apply and when they complete. The engine tests load a small scene, attach a tween to
// an object in it, advance a set number of frames and look at the values and completion counts the
// callbacks left behind. Frame counts are chosen to stop just short of an end or safely past it.
// The last group destroys the target midway and expects both the callbacks and the bookkeeping to
// stop.
struct EaseCase {
  Ease ease;
  float t, expected;
};

TEST(Ease, CurvesMeetTheirClosedForms) {
  // OutQuad at 0.5 is 1 - 0.5 x 0.5 = 0.75. InBack at 0.5 is about -0.0877, already below its
  // start.
  const EaseCase cases[] = {
      {Ease::Linear, 0, 0},
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::Linear, 1, 1},
      {Ease::OutQuad, 0, 0},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 1, 1},
      {Ease::InBack, 0, 0},
      {Ease::InBack, 1, 1},
      // t^2 ((s + 1) t - s) with s = 1.70158
      {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
  };
  for (const EaseCase& c : cases)
    EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-6f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, BackInDipsAboutTenPercentBelowTheStart) {
  float lowest = 1;
  // The lowest point lies near t = 0.42, and steps of 0.001 come close enough to it for the
  // tolerance below.
  for (int i = 0; i <= 1000; ++i) lowest = std::min(lowest, applyEase(Ease::InBack, i / 1000.f));
  // The standard overshoot 1.70158 is the one whose dip is 10%.
  EXPECT_NEAR(lowest, -0.1f, 1e-4f);
}

class Tweens : public SceneTest {};

TEST_F(Tweens, BackInTakesTheValueBelowItsStartThenEndsExactly) {
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  float value = 10, lowest = 10;
  int completions = 0;
  engine.tweens()
      .to(*host, 1,
          [&](float k) {
            value = 10 + (20 - 10) * k;
            lowest = std::min(lowest, value);
          })
      .setEase(Ease::InBack)
      .onComplete([&] { ++completions; });
  // At 60 frames a second, 59 frames stay just short of the one-second duration; the five that
  // follow pass it with room for rounding.
  engine.runFrames(59);
  EXPECT_LT(value, 20);
  EXPECT_EQ(completions, 0);
  engine.runFrames(5);
  // A dip of 10% on a range of 10 takes the value from 10 down to about 9.
  EXPECT_LT(lowest, 9.05f);
  EXPECT_GT(lowest, 8.95f);
  // Exact equality holds only if the last step passes k = 1 itself, not the slightly larger or
  // smaller value that the summed frame times would give.
  EXPECT_EQ(value, 20);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(engine.tweens().count(), 0u);
}

TEST_F(Tweens, TransformTweensReachTheirEnd) {
  Transform* t = nullptr;
  load([&](Scene& s) {
    t = &s.createObject("moved")->transform();
    t->setLocalPosition({1, 2, 3});
  });
  tweenPosition(*t, {4, 2, 0}, 0.5f).setEase(Ease::Linear);
  tweenScale(*t, 3, 0.5f);
  // 15 frames are 0.25 s, half the duration: x goes from 1 to 2.5 and z from 3 to 1.5. The 16
  // frames after that make 31, one more than the 30 needed.
  engine.runFrames(15);
  EXPECT_NEAR(t->position().x, 2.5f, 1e-4f) << "halfway, linear";
  EXPECT_NEAR(t->position().z, 1.5f, 1e-4f);
  engine.runFrames(16);
  EXPECT_EQ(t->position(), vec3(4, 2, 0));
  EXPECT_EQ(t->localScale(), vec3(3));
}

TEST_F(Tweens, ACompletionCanChainTheNextTween) {
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  std::vector<float> steps;
  engine.tweens()
      .to(*host, 0, [&](float k) { steps.push_back(k); })
      .setEase(Ease::Linear)
      .onComplete([&] {
        engine.tweens()
            .to(*host, 2 * kFrame, [&](float k) { steps.push_back(10 + k); })
            .setEase(Ease::Linear);
      });
  engine.runFrames(4);
  ASSERT_EQ(steps.size(), 3u) << "a zero-length tween ends in one step; its successor waits";
  EXPECT_EQ(steps[0], 1);
  EXPECT_NEAR(steps[1], 10.5f, 1e-5f);
  EXPECT_EQ(steps[2], 11);
}

// A tween whose target dies stops being applied and never completes, whether the target goes
// at once, after a delay, or is a component whose object goes.
struct GoneCase {
  const char* name;
  float destroyDelay;
  bool targetIsComponent;
};

class TweenTargetGone : public SceneTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(TweenTargetGone, EndsSilently) {
  const GoneCase& c = GetParam();
  GameObject* go = nullptr;
  load([&](Scene& s) { go = s.createObject("target"); });
  Passive* part = go->addComponent<Passive>();
  int applied = 0, completions = 0;
  Ref<Transform> t(go->transform());
  // Both branches are cast to the shared base because the conditional operator needs one common
  // type.
  Object& target = c.targetIsComponent ? static_cast<Object&>(*part) : static_cast<Object&>(*go);
  engine.tweens()
      .to(target, 1,
          [&, t](float) {
            ++applied;
            t->setLocalPosition({0, 1, 0});  // would abort on an empty reference
          })
      .onComplete([&] { ++completions; });
  // This second tween targets the transform, so its silence is checked along with that of the
  // chosen target.
  tweenLocalPosition(go->transform(), {5, 5, 5}, 1).onComplete([&] { ++completions; });
  engine.runFrame(kFrame);
  // Without this, a tween that never ran would pass the checks that follow.
  ASSERT_EQ(applied, 1);

  engine.scene()->destroy(*go, c.destroyDelay);
  // A delay of 0.25 s gives 15 frames plus one, so 16; no delay gives just one. Adding 0.5 rounds
  // to the nearest frame before the cast cuts off the fraction.
  const int framesUntilGone = static_cast<int>(c.destroyDelay * 60 + 0.5f) + 1;
  engine.runFrames(framesUntilGone);
  // The reference is tested rather than go, a plain pointer that cannot tell whether its object
  // still exists.
  EXPECT_FALSE(t);
  const int appliedWhileAlive = applied;
  // Two seconds is past the end of both one-second tweens, so a completion still pending would
  // have fired by now.
  engine.runFrames(120);
  EXPECT_EQ(applied, appliedWhileAlive);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(engine.tweens().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, TweenTargetGone,
                         ::testing::Values(GoneCase{"object_now", 0, false},
                                           GoneCase{"object_later", 0.25f, false},
                                           GoneCase{"component_with_its_object", 0, true},
                                           GoneCase{"component_later", 0.25f, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tr::test
