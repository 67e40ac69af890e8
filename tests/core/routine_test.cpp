// Timed routines: they end with their host, and their waits read the right clock.

#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

// Counts how often the routine got past a wait, and whether its frame was released: a local of
// the coroutine that notes its own destruction.
struct RoutineProbe {
  int resumes = 0;
  int framesReleased = 0;
};

struct Guard {
  RoutineProbe* probe;
  ~Guard() { ++probe->framesReleased; }
};

Routine everyFrame(RoutineProbe& probe) {
  Guard guard{&probe};
  for (;;) {
    co_await NextFrame{};
    ++probe.resumes;
  }
}

struct StopCase {
  const char* how;
  bool stops;
};

class RoutineHost : public SceneTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineHost, RoutinesEndWithTheirHost) {
  Recorder* host = nullptr;
  GameObject* parent = nullptr;
  load([&](Scene& s) {
    parent = s.createObject("parent");
    host = recorder(*s.createObject("host", &parent->transform()), "host");
  });
  RoutineProbe probe;
  host->startRoutine(everyFrame(probe));
  engine.runFrame(kFrame);
  ASSERT_EQ(probe.resumes, 1);

  const std::string how = GetParam().how;
  if (how == "destroy the component") host->destroy(*host);
  if (how == "destroy its object") host->destroy(host->gameObject());
  if (how == "destroy the parent") host->destroy(*parent);
  if (how == "deactivate its object") host->gameObject().setActive(false);
  if (how == "deactivate the parent") parent->setActive(false);
  if (how == "stop them") host->stopAllRoutines();
  if (how == "disable the component") host->setEnabled(false);
  engine.runFrames(3);

  if (GetParam().stops) {
    EXPECT_LE(probe.resumes, 2) << "at most the resume of the frame the destroy is due in";
    EXPECT_EQ(probe.framesReleased, 1);
    EXPECT_EQ(engine.routines().count(), 0u);
  } else {
    EXPECT_EQ(probe.resumes, 4);
    EXPECT_EQ(probe.framesReleased, 0);
  }
  // What still runs ends with its scene, here, while the probe its frame writes to still lives:
  // released later, by the engine's teardown, it wrote into this test's stack after it returned.
  engine.loadScene(0);
  engine.runFrame(kFrame);
  EXPECT_EQ(probe.framesReleased, 1);
  EXPECT_EQ(engine.routines().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineHost,
    ::testing::Values(StopCase{"destroy the component", true}, StopCase{"destroy its object", true},
                      StopCase{"destroy the parent", true}, StopCase{"deactivate its object", true},
                      StopCase{"deactivate the parent", true}, StopCase{"stop them", true},
                      StopCase{"disable the component", false}),
    [](const auto& testCase) {
      std::string name = testCase.param.how;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(RoutineHost, ARoutineThatStopsItsOwnHostEndsAtItsNextWait) {
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  RoutineProbe probe;
  host->startRoutine([](Recorder& h, RoutineProbe& p) -> Routine {
    Guard guard{&p};
    co_await NextFrame{};
    h.gameObject().setActive(false);  // stops this very routine, which is running
    ++p.resumes;
    co_await NextFrame{};
    ++p.resumes;
  }(*host, probe));
  engine.runFrames(3);
  EXPECT_EQ(probe.resumes, 1);
  EXPECT_EQ(probe.framesReleased, 1);
  EXPECT_EQ(engine.routines().count(), 0u);
}

// The part of a routine that runs inside startRoutine counts as running on its host too.
TEST_F(RoutineHost, DeactivatingTheHostBeforeTheFirstWaitStopsTheRoutine) {
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  for (const char* how : {"deactivate", "stop"}) {
    SCOPED_TRACE(how);
    RoutineProbe probe;
    host->startRoutine([](Recorder& h, RoutineProbe& p, bool deactivate) -> Routine {
      Guard guard{&p};
      if (deactivate) h.gameObject().setActive(false);
      else h.stopAllRoutines();
      co_await NextFrame{};
      ++p.resumes;
    }(*host, probe, std::string(how) == "deactivate"));
    host->gameObject().setActive(true);  // a pooled object back in use at once
    engine.runFrames(2);
    EXPECT_EQ(probe.resumes, 0);
    EXPECT_EQ(probe.framesReleased, 1);
    EXPECT_EQ(engine.routines().count(), 0u);
  }
}

TEST_F(RoutineHost, RoutinesStartedWhileRoutinesResumeWaitForTheNextPass) {
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  std::vector<uint64_t> frames;
  host->startRoutine([](Recorder& h, std::vector<uint64_t>& out) -> Routine {
    co_await NextFrame{};
    for (int i = 0; i < 3; ++i)  // each starts another, which records when it runs
      h.startRoutine([](Recorder& h2, std::vector<uint64_t>& o) -> Routine {
        o.push_back(h2.time().frameCount);
        co_await NextFrame{};
        o.push_back(h2.time().frameCount);
      }(h, out));
  }(*host, frames));
  engine.runFrames(3);
  EXPECT_EQ(frames, (std::vector<uint64_t>{2, 2, 2, 3, 3, 3}))
      << "started at once up to the first wait, resumed in the next frame";
  EXPECT_EQ(engine.routines().count(), 0u);
}

// A wait of N seconds ends in the first frame whose clock has reached N, despite the drift of
// summed 1/60 s steps; scaled waits follow the time scale.
struct WaitCase {
  const char* name;
  bool realTime;
  float seconds;
  float timeScale;
  int framesUntilResumed;  // -1: not within 120 frames
};

class Waits : public SceneTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, ResumeInTheFrameTheirClockReaches) {
  const WaitCase& c = GetParam();
  Recorder* host = nullptr;
  load([&](Scene& s) { host = recorder(*s.createObject("host"), "host"); });
  engine.setTimeScale(c.timeScale);
  uint64_t resumedIn = 0;
  const uint64_t startedAfter = engine.time().frameCount;
  host->startRoutine([](Recorder& h, const WaitCase& w, uint64_t& out) -> Routine {
    if (w.realTime) co_await WaitForSecondsRealtime{w.seconds};
    else co_await WaitForSeconds{w.seconds};
    out = h.time().frameCount;
  }(*host, c, resumedIn));
  for (int i = 0; i < 120 && !resumedIn; ++i) engine.runFrame(kFrame);
  const int frames = resumedIn ? static_cast<int>(resumedIn - startedAfter) : -1;
  EXPECT_EQ(frames, c.framesUntilResumed);
}

INSTANTIATE_TEST_SUITE_P(Clocks, Waits,
                         ::testing::Values(WaitCase{"scaled", false, 0.1f, 1, 6},
                                           WaitCase{"scaled_one_second", false, 1.f, 1, 60},
                                           WaitCase{"scaled_at_half_speed", false, 0.1f, 0.5f, 12},
                                           WaitCase{"scaled_at_time_scale_0", false, 0.1f, 0, -1},
                                           WaitCase{"real", true, 0.1f, 1, 6},
                                           WaitCase{"real_at_time_scale_0", true, 0.1f, 0, 6},
                                           WaitCase{"real_at_double_speed", true, 0.5f, 2, 30}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tr::test
