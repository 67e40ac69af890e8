// Input: down and up are the edges between two frames; keyboard axes move smoothly.

#include "platform/core/input.h"
#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

// What a frame shows of the pointer or of one key.
struct Edges {
  // down and up mark a change since the last frame, held the state. All three can be true in one
  // frame.
  bool down, held, up;
  friend bool operator==(const Edges&, const Edges&) = default;
  // Lets a failed EXPECT_EQ print the flags by name.
  friend std::ostream& operator<<(std::ostream& o, const Edges& e) {
    return o << "{down " << e.down << ", held " << e.held << ", up " << e.up << "}";
  }
};

// Events between frames, one string per frame: 'p' pressed, 'r' released, '.' nothing.
struct EdgeCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // between[f] is fed in just before frame f, and frames[f] is what that frame must show, so both
  // lists need the same length.
  std::vector<std::string> between;
  std::vector<Edges> frames;
};

// A press and release in one gap must not be lost: the frame shows down, held and up together, and
// the next shows nothing.
const EdgeCase kEdgeCases[] = {
    {"press_hold_release",
     {"p", ".", "r", "."},
     {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
    {"press_and_release_between_frames", {"pr", "."}, {{true, true, true}, {false, false, false}}},
    {"release_and_press_again_between_frames",
     {"p", "rp", "."},
     {{true, true, false}, {true, true, true}, {false, true, false}}},
    {"nothing", {"."}, {{false, false, false}}},
};

class InputEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(InputEdges, PointerAndKeysShowTheEdgeForOneFrame) {
  for (bool pointer : {true, false}) {
    SCOPED_TRACE(pointer ? "pointer" : "key");
    // A new Input for each pass, so the key pass starts without the pointer's state.
    Input input;
    const EdgeCase& c = GetParam();
    for (size_t f = 0; f < c.between.size(); ++f) {
      for (char e : c.between[f]) {
        if (e == 'p') pointer ? input.pointerPressed({10, 20}) : input.keyPressed(Key::Space);
        if (e == 'r') pointer ? input.pointerReleased({30, 40}) : input.keyReleased(Key::Space);
      }
      // The events queued above become visible to the queries with this call.
      input.beginFrame(kFrame);
      const Edges seen =
          pointer
              ? Edges{input.pointerDown(), input.pointerHeld(), input.pointerUp()}
              : Edges{input.keyDown(Key::Space), input.key(Key::Space), input.keyUp(Key::Space)};
      EXPECT_EQ(seen, c.frames[f]) << "frame " << f;
      // Events for one key must not leak into another.
      EXPECT_FALSE(input.key(Key::Enter));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, InputEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(InputPointer, PositionIsTheLastReported) {
  Input input;
  input.pointerPressed({10, 20});
  input.pointerMoved({15, 25});
  input.beginFrame(kFrame);
  EXPECT_EQ(input.pointerPosition(), vec2(15, 25));
  input.pointerReleased({30, 40});
  input.beginFrame(kFrame);
  // A release reports a position too, without any move before it.
  EXPECT_EQ(input.pointerPosition(), vec2(30, 40));
}

// "Horizontal" with keys held over frames of 1/60 s: towards the target at 3 units/s, clamped,
// back to 0 at the same rate, and straight to 0 when the direction reverses.
TEST(InputAxes, KeyboardAxesMoveTowardsTheirTarget) {
  Input input;
  // Runs n frames and returns the axis as the last one left it.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) input.beginFrame(kFrame);
    return input.axis("Horizontal");
  };
  input.keyPressed(Key::D);
  // 3 units/s over 1/60 s is 0.05 a frame, so ten frames make 0.5.
  EXPECT_NEAR(frames(1), 0.05f, 1e-5f);
  EXPECT_NEAR(frames(9), 0.5f, 1e-5f);
  // Thirty more frames would reach 2, so this shows the clamp, and it is exact.
  EXPECT_EQ(frames(30), 1.f);
  input.keyReleased(Key::D);
  EXPECT_NEAR(frames(10), 0.5f, 1e-5f);
  input.keyPressed(Key::Left);
  // Without the jump to 0 the axis would only have come down from 0.5 to 0.45.
  EXPECT_NEAR(frames(1), -0.05f, 1e-5f) << "a reversal starts from 0";
  input.keyPressed(Key::Right);
  // Left is still held, so the target is 0 and one step of 0.05 brings -0.05 back to it.
  EXPECT_NEAR(frames(1), 0, 1e-5f) << "both directions cancel";
  input.keyReleased(Key::Left);
  input.keyReleased(Key::Right);
  EXPECT_EQ(frames(30), 0.f);

  input.keyPressed(Key::W);
  // W belongs to the other axis: Horizontal stays at 0 while Vertical climbs 20 * 0.05 = 1.
  EXPECT_EQ(frames(20), 0.f);
  EXPECT_NEAR(input.axis("Vertical"), 1, 1e-5f);
  input.keyPressed(Key::Space);
  frames(1);
  // Jump is at its full value after a single frame, with no climb of 0.05 a frame.
  EXPECT_EQ(input.axis("Jump"), 1.f);
  EXPECT_EQ(input.axis("No such axis"), 0.f);
}

TEST(InputAxes, MouseAxesCarryOneFramesMotionAndOverridesWin) {
  Input input;
  input.mouseMoved({10, -20});
  input.mouseMoved({5, 0});
  input.scrolled(2);
  input.beginFrame(kFrame);
  // The two moves add up to (15, -20) and are scaled by 0.1; so is the scroll of 2.
  EXPECT_NEAR(input.axis("Mouse X"), 1.5f, 1e-6f);
  EXPECT_NEAR(input.axis("Mouse Y"), -2.f, 1e-6f);
  EXPECT_NEAR(input.axis("Mouse ScrollWheel"), 0.2f, 1e-6f);
  input.beginFrame(kFrame);
  // Motion is not carried over: a frame without moves reads 0.
  EXPECT_EQ(input.axis("Mouse X"), 0.f);

  input.setAxisOverride("Horizontal", -0.7f);
  input.keyPressed(Key::D);
  input.beginFrame(kFrame);
  EXPECT_EQ(input.axis("Horizontal"), -0.7f);
  input.clearAxisOverrides();
  // No frame runs after the clearing, so the key's axis must have moved its one step while the
  // override hid it.
  EXPECT_NEAR(input.axis("Horizontal"), 0.05f, 1e-5f);
}

// Through the loop: the input stage comes before the update, and an edge lasts one frame.
TEST_F(SceneTest, UpdatesSeeThisFramesInput) {
  std::vector<int> downs;
  load([&](Scene& s) {
    recorder(*s.createObject("reader"), "reader")->onUpdate = [&](Recorder& r) {
      downs.push_back(r.input().pointerDown() ? 1 : 0);
    };
  });
  // Pressed between frames, so the next update is the first that can see it.
  engine.input().pointerPressed({1, 1});
  engine.runFrames(2);
  engine.input().pointerReleased({1, 1});
  engine.runFrame(kFrame);
  // Three frames run here, so the first 0 comes from an update during load. Then come the press,
  // the hold and the release, and only the press counts as down.
  EXPECT_EQ(downs, (std::vector<int>{0, 1, 0, 0}));
}

}  // namespace
}  // namespace tr::test
