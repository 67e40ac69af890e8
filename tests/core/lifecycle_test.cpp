// Entry points through the real frame loop: their order within a frame, and what happens to
// components whose objects are created, activated, deactivated or destroyed mid-frame.

#include <future>

#include "platform/core/transform_tweens.h"
#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

// Runs small scenes frame by frame and compares the order of logged calls with an expected list.
// Recorder components log their entry points into the fixture's calls, and callbacks such as
// onUpdate let a test act in the middle of a stage. load builds the scene and runs the first
// frame; take returns the log and empties it, so a comparison covers what happened since the last
// take. Changes made between frames, such as setActive, log at once, while starts, destroys and
// scene loads wait for their place in a frame.
class Lifecycle : public SceneTest {};

TEST_F(Lifecycle, BuildThenStartThenUpdate) {
  load([&](Scene& s) { recorder(*s.createObject("a"), "a"); });
  EXPECT_EQ(take(), (Calls{"a:awake", "a:onEnable", "a:start", "a:update", "a:lateUpdate"}));
}

// Hooks of the engine's facilities, to see the components' stages between them.
class HookProbe : public SceneSystem {
 public:
  explicit HookProbe(Scene&) {}
  // The hooks push through this pointer without a check, so the build has to set it before the
  // first frame runs.
  Calls* calls = nullptr;
  void afterInput() override { calls->push_back("sys:afterInput"); }
  void fixedStep(float) override { calls->push_back("sys:fixedStep"); }
  void animate(const Time&) override { calls->push_back("sys:animate"); }
  void endOfFrame() override { calls->push_back("sys:endOfFrame"); }
};

// Runs up to the first co_await inside startRoutine, so the first note falls within start; later
// notes come from the routine pass, which follows update.
Routine tick(Recorder& r) {
  for (;;) {
    r.note("routine");
    co_await NextFrame{};
  }
}

TEST_F(Lifecycle, StagesRunInTheDocumentedOrder) {
  Recorder* a = nullptr;
  load(
      [&](Scene& s) {
        s.system<HookProbe>().calls = &calls;
        a = recorder(*s.createObject("a"), "a");
        a->logFixed = true;
        a->onStart = [](Recorder& r) {
          r.startRoutine(tick(r));
          r.tweens().to(r, 10, [&r](float) { r.note("tween"); });
        };
      },
      0.02f);  // one physics step in every frame
  EXPECT_EQ(take(), (Calls{"a:awake", "a:onEnable", "sys:afterInput", "sys:fixedStep", "a:start",
                           "a:routine", "a:update", "a:tween", "sys:animate", "a:lateUpdate",
                           "sys:endOfFrame"}))
      << "a component joins the physics step only once started";

  a->onUpdate = [](Recorder& r) { r.destroy(r.gameObject()); };
  engine.runFrame(0.02f);
  // The destroy asked for in update is carried out late in the frame: the routine, the tween and
  // lateUpdate still run, then come onDisable and onDestroy, ahead of the system's endOfFrame.
  EXPECT_EQ(take(), (Calls{"sys:afterInput", "a:fixedUpdate", "sys:fixedStep", "a:update",
                           "a:routine", "a:tween", "sys:animate", "a:lateUpdate", "a:onDisable",
                           "a:onDestroy", "sys:endOfFrame"}));
  engine.runFrame(0.02f);
  EXPECT_EQ(take(), (Calls{"sys:afterInput", "sys:fixedStep", "sys:animate", "sys:endOfFrame"}));
}

// Where a component is created decides when it starts: a start pass that runs later in the same
// frame picks it up, otherwise the next frame's does. Its creation runs at once either way.
struct CreationCase {
  const char* stage;
  // Frame numbers as in frameCount. The frame run by load is number 1, so the loop in the test
  // adds frames 2 to 4.
  uint64_t createdIn;
  uint64_t startsIn;
};

class CreatedMidFrame : public SceneTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreatedMidFrame, StartsBeforeItsFirstUpdateInTheExpectedFrame) {
  const CreationCase& c = GetParam();
  const std::string stage = c.stage;
  load(
      [&](Scene& s) {
        GameObject* proto = s.createTemplate("proto");
        Recorder* made = recorder(*proto, "made");
        auto at = [this](const char* what) {
          return [this, what](Recorder& r) {
            r.note(std::string(what) + "@" + std::to_string(engine.time().frameCount));
          };
        };
        made->onAwake = at("awake");
        made->onStart = at("start");
        made->onUpdate = at("update");
        Recorder* maker = recorder(*s.createObject("maker"), "maker");
        auto spawn = [this, proto, c](Recorder& r) {
          // The frame check makes the spawn happen once, although a hook such as update calls this
          // again in later frames.
          if (engine.time().frameCount == c.createdIn) r.instantiate(*proto, nullptr);
        };
        if (stage == "start") maker->onStart = spawn;
        if (stage == "fixedUpdate") maker->onFixed = spawn;
        if (stage == "update") maker->onUpdate = spawn;
        if (stage == "lateUpdate") maker->onLate = spawn;
        if (stage == "routine" || stage == "tween") {
          maker->onStart = [stage, spawn](Recorder& r) {
            if (stage == "routine") {
              // The lambda captures nothing and takes what it needs as parameters, because
              // parameters live in the coroutine frame, while captures would die with the
              // temporary lambda at the end of this statement.
              r.startRoutine([](Recorder& host, auto act) -> Routine {
                for (;;) {
                  act(host);
                  co_await NextFrame{};
                }
              }(r, spawn));
            } else {
              // Started in frame 1, the tween has run 0.02 s after that frame and 0.04 s after the
              // next, so its 0.03 s are over in frame 2, the createdIn of this case.
              r.tweens().to(r, 0.03f, [](float) {}).onComplete([&r, spawn] { spawn(r); });
            }
          };
        }
      },
      0.02f);
  for (int i = 0; i < 3; ++i) engine.runFrame(0.02f);

  // The copy logs through its own copy of the hooks; keep its first frame-stamped notes.
  Calls made;
  // The lines with an @ come from the hooks set on the template. Updates go on through frame 4, so
  // the list is cut at three: awake, start and the first update.
  for (const std::string& line : calls)
    if (line.find('@') != std::string::npos && made.size() < 3) made.push_back(line);
  const std::string created = std::to_string(c.createdIn), starts = std::to_string(c.startsIn);
  EXPECT_EQ(made,
            (Calls{"made:awake@" + created, "made:start@" + starts, "made:update@" + starts}));
}

// The physics step of frame 2 comes before that frame's start pass, so a copy made there starts in
// 2. Update, routine, tween and lateUpdate come after the pass, so copies made there start in 3.
INSTANTIATE_TEST_SUITE_P(
    Stages, CreatedMidFrame,
    ::testing::Values(CreationCase{"start", 1, 1}, CreationCase{"fixedUpdate", 2, 2},
                      CreationCase{"update", 2, 3}, CreationCase{"routine", 2, 3},
                      CreationCase{"tween", 2, 3}, CreationCase{"lateUpdate", 2, 3}),
    [](const auto& testCase) { return std::string(testCase.param.stage); });

TEST_F(Lifecycle, DeactivationDisablesTheTreeAndStopsItsRoutines) {
  Recorder *parent = nullptr, *child = nullptr;
  int resumes = 0;
  load([&](Scene& s) {
    GameObject* p = s.createObject("p");
    parent = recorder(*p, "p");
    child = recorder(*s.createObject("c", &p->transform()), "c");
  });
  child->startRoutine([](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  }(resumes));
  engine.runFrame(kFrame);
  // One count comes from startRoutine itself and one from the frame just run.
  ASSERT_EQ(resumes, 2);
  take();

  parent->onUpdate = [](Recorder& r) { r.gameObject().setActive(false); };
  engine.runFrame(kFrame);
  // The parent is updated before the child and deactivates the tree in its own update, so the
  // child gets no update in this frame and neither of them gets a lateUpdate.
  EXPECT_EQ(take(), (Calls{"p:update", "p:onDisable", "c:onDisable"}))
      << "a deactivated object leaves the update pass of the frame it is deactivated in";
  engine.runFrames(2);
  EXPECT_EQ(take(), Calls{});
  EXPECT_EQ(resumes, 2);
  EXPECT_EQ(engine.routines().count(), 0u);

  // Without this the parent would deactivate itself again in the first update after it is
  // reactivated.
  parent->onUpdate = nullptr;
  parent->gameObject().setActive(true);
  EXPECT_EQ(take(), (Calls{"p:onEnable", "c:onEnable"}));
  engine.runFrame(kFrame);
  EXPECT_EQ(take(), (Calls{"p:update", "c:update", "p:lateUpdate", "c:lateUpdate"}))
      << "started components are not started again";
  EXPECT_EQ(resumes, 2) << "a stopped routine stays stopped";
}

TEST_F(Lifecycle, ObjectsAndComponentsThatWaitForActivation) {
  GameObject* hidden = nullptr;
  Recorder* off = nullptr;
  load([&](Scene& s) {
    hidden = s.createObject("hidden");
    hidden->setActive(false);
    recorder(*hidden, "h");
    off = recorder(*s.createObject("off"), "off");
    // The build has not yet run awake or onEnable at this point, so disabling here leaves onEnable
    // out and logs no onDisable.
    off->setEnabled(false);
  });
  EXPECT_EQ(take(), (Calls{"off:awake"})) << "a disabled component is created, not enabled";
  engine.runFrame(kFrame);
  EXPECT_EQ(take(), Calls{});

  hidden->setActive(true);
  off->setEnabled(true);
  EXPECT_EQ(take(), (Calls{"h:awake", "h:onEnable", "off:onEnable"}));
  engine.runFrame(kFrame);
  EXPECT_EQ(take(), (Calls{"h:start", "off:start", "h:update", "off:update", "h:lateUpdate",
                           "off:lateUpdate"}));

  off->setEnabled(false);
  engine.runFrame(kFrame);
  EXPECT_EQ(take(), (Calls{"off:onDisable", "h:update", "h:lateUpdate"}));
}

TEST_F(Lifecycle, DestroyRunsAtTheEndOfTheFrameForTheWholeTree) {
  Recorder *root = nullptr, *other = nullptr;
  Ref<GameObject> child;
  load([&](Scene& s) {
    GameObject* r = s.createObject("root");
    root = recorder(*r, "root");
    GameObject* c = s.createObject("child", &r->transform());
    recorder(*c, "child");
    child = c;
    other = recorder(*s.createObject("other"), "other");
  });
  take();
  root->onUpdate = [](Recorder& r) { r.destroy(r.gameObject()); };
  // lateUpdate comes after the destroy call in the same frame, so the reference must still read
  // here.
  other->onLate = [&](Recorder& r) { r.note(child ? "child still there" : "child gone"); };
  engine.runFrame(kFrame);
  // The tree is taken down in two passes: onDisable for root and child first, then onDestroy for
  // both.
  EXPECT_EQ(take(),
            (Calls{"root:update", "child:update", "other:update", "root:lateUpdate",
                   "child:lateUpdate", "other:lateUpdate", "other:child still there",
                   "root:onDisable", "child:onDisable", "root:onDestroy", "child:onDestroy"}));
  EXPECT_FALSE(child);
  EXPECT_EQ(engine.scene()->objectCount(), 1u);
  EXPECT_EQ(engine.scene()->updateCount(), 1u);
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesItsObject) {
  Recorder *a = nullptr, *b = nullptr;
  load([&](Scene& s) {
    GameObject* go = s.createObject("go");
    a = recorder(*go, "a");
    b = recorder(*go, "b");
  });
  take();
  // b is still updated after this call, since its removal waits for the end of the frame.
  a->onUpdate = [&](Recorder& r) { r.destroy(*b); };
  engine.runFrame(kFrame);
  EXPECT_EQ(take(), (Calls{"a:update", "b:update", "a:lateUpdate", "b:lateUpdate", "b:onDisable",
                           "b:onDestroy"}));
  EXPECT_EQ(a->gameObject().getComponent<Recorder>(), a);
  EXPECT_EQ(a->gameObject().getComponents<Recorder>().size(), 1u);
}

TEST_F(Lifecycle, ClassesWithoutPerFrameEntryPointsStayOutOfThePerFrameLists) {
  Scene& scene = load([&](Scene& s) {
    for (int i = 0; i < 5; ++i) {
      GameObject* go = s.createObject("p" + std::to_string(i));
      go->addComponent<Passive>()->calls = &calls;
    }
    recorder(*s.createObject("r"), "r");
  });
  EXPECT_EQ(scene.updateCount(), 1u);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "passive:start"), 5)
      << "they still get their other entry points";
  EXPECT_EQ(Passive().entryMask(), 0u);
  EXPECT_EQ(Recorder().entryMask(), kEntryUpdate | kEntryFixedUpdate | kEntryLateUpdate);
}

TEST_F(Lifecycle, SceneLoadTearsDownTheOldSceneBeforeBuildingTheNew) {
  engine.addScene("first", [&](Scene& s) {
    recorder(*s.createObject("old"), "old")->onUpdate = [](Recorder& r) {
      // The call only requests the load. Frame 2 finishes with the old scene and the swap opens
      // frame 3, so the log of that frame begins with the old scene's onDisable and holds no
      // further update of it.
      if (r.time().frameCount == 2) r.engine().loadScene(1);
    };
  });
  engine.addScene("second", [&](Scene& s) { recorder(*s.createObject("new"), "new"); });
  engine.loadScene(0);
  engine.runFrames(2);
  take();
  engine.runFrame(kFrame);
  EXPECT_EQ(take(), (Calls{"old:onDisable", "old:onDestroy", "new:awake", "new:onEnable",
                           "new:start", "new:update", "new:lateUpdate"}));
  EXPECT_EQ(engine.scene()->name(), "second");
}

// Handlers that run during an unload may still make objects or components (a breakable leaving
// its pieces behind); the unload must take those down too, not trip over them.
class Leaver : public Behaviour<Leaver> {
 public:
  const GameObject* pieces = nullptr;
  const bool* unloading = nullptr;
  void onDisable() override { leave(); }
  void onDestroy() override { leave(); }

 private:
  // Makes a new object and also adds a component to the one being torn down, so both kinds of list
  // can grow while the unload walks them.
  void leave() {
    if (!*unloading) return;
    instantiate(*pieces, nullptr);
    gameObject().addComponent<Passive>();
  }
};

TEST_F(Lifecycle, ObjectsMadeWhileTheSceneUnloadsAreTornDownWithIt) {
  bool unloading = false;
  engine.addScene("first", [&](Scene& s) {
    GameObject* pieces = s.createTemplate("pieces");
    recorder(*pieces, "piece");
    for (int i = 0; i < 60; ++i) {  // enough that the lists being walked have to grow
      Leaver* l = s.createObject("breakable")->addComponent<Leaver>();
      l->pieces = pieces;
      l->unloading = &unloading;
    }
  });
  engine.addScene("second", [](Scene&) {});
  engine.loadScene(0);
  engine.runFrames(2);
  unloading = true;
  engine.loadScene(1);
  engine.runFrame(kFrame);
  unloading = false;
  EXPECT_EQ(engine.scene()->name(), "second");
  const auto count = [&](const char* line) { return std::count(calls.begin(), calls.end(), line); };
  // Each of the 60 Leavers calls leave twice, in onDisable and in onDestroy, which makes 60 * 2 =
  // 120 pieces.
  EXPECT_EQ(count("piece:awake"), 120);
  // Compared with each other rather than with a fixed number: what matters is that enables and
  // disables balance.
  EXPECT_EQ(count("piece:onDisable"), count("piece:onEnable"));
  EXPECT_EQ(count("piece:onDestroy"), 120);
}

// A runner may build the first scene on a worker as the first part of the first frame: the
// frame then is the one it would have been, clocks and all, and the seconds given when it
// began hold.
TEST_F(Lifecycle, AFrameBegunEarlyIsTheFrameRunWhole) {
  std::vector<std::string> seen;
  auto at = [&](Recorder& r, const char* what) {
    const Time& t = r.engine().time();
    seen.push_back(std::string(what) + " frame " + std::to_string(t.frameCount) + " dt " +
                   std::to_string(t.deltaTime));
  };
  const int index = engine.addScene("test", [&](Scene& s) {
    Recorder* r = recorder(*s.createObject("a"), "a");
    r->onAwake = [&](Recorder& me) { at(me, "awake"); };
    r->onStart = [&](Recorder& me) { at(me, "start"); };
    r->onUpdate = [&](Recorder& me) { at(me, "update"); };
  });
  engine.loadScene(index);
  // get() waits for the worker, so the two threads do not use the engine at the same time, and the
  // rest of the frame runs on the test's own thread.
  std::async(std::launch::async, [&] { engine.beginFrame(kFrame); }).get();
  EXPECT_FALSE(engine.sceneLoadPending());
  EXPECT_EQ(take(), (Calls{"a:awake", "a:onEnable"})) << "built, not yet started";
  engine.runFrame(0.5f);  // the frame's seconds were given when it began
  engine.runFrame(kFrame);
  const std::string dt = std::to_string(kFrame);
  EXPECT_EQ(seen, (std::vector<std::string>{"awake frame 1 dt " + dt, "start frame 1 dt " + dt,
                                            "update frame 1 dt " + dt, "update frame 2 dt " + dt}));
  EXPECT_EQ(take(), (Calls{"a:start", "a:update", "a:lateUpdate", "a:update", "a:lateUpdate"}));
  // beginFrame and the first runFrame together make up frame 1, so the second runFrame is frame 2.
  EXPECT_EQ(engine.time().frameCount, 2u);
}

}  // namespace
}  // namespace tr::test
