// Whole levels of the game scene, played by the autoplayer, must not touch the heap from the
// run's first press to the reload: the run, the throw and the flight, with every gate, impact,
// sound, particle and loose part they bring, the finish panel and the coin payout. The four
// throwable kinds take turns, so eight levels play each kind twice: the first round on a fresh
// data folder (its first stored progress, each kind's first throw), the second after reloads
// (copies kept and reused). Both are held to zero.
// This binary counts allocations (tests/support/counting_allocator), Bullet's too (its blocks
// come through operator new), so it stands alone.

#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "app/autoplayer.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "scenes/scene_registry.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

enum Phase { kLoading, kRun, kThrow, kFlight, kPanel, kPayout, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"loading", "run",          "throw",
                                              "flight",  "finish panel", "payout"};
constexpr int kLevels = 8, kKinds = 4;

// Where the first allocations of the frames under test came from, written out on failure.
// Frames on the game's thread only: the settings writer works off the frame by design.
std::thread::id gameThread;
std::atomic<bool> watching = false;
std::atomic<long> onGameThread = 0;
constexpr int kKeptTraces = 6, kDepth = 24;
std::array<std::array<void*, kDepth>, kKeptTraces> traces;
std::array<int, kKeptTraces> traceDepth;
std::atomic<int> tracesKept = 0;

void observe(std::size_t) {
  if (std::this_thread::get_id() != gameThread) return;
  ++onGameThread;
  if (!watching) return;
  const int i = tracesKept++;
  if (i < kKeptTraces) traceDepth[size_t(i)] = backtrace(traces[size_t(i)].data(), kDepth);
}

struct LevelCount {
  int kind = -1;
  int frames[kPhases] = {};
  long allocations[kPhases] = {};
};

// The phase the level is in after a frame, from what the player sees: the run starts with the
// first press, the throw with the run-end gate, the flight with the release of the thrown copy,
// and the panel shows at rest.
class PhaseWatch {
 public:
  Phase after(const Engine& engine) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || engine.sceneLoadPending()) return kLoading;
    if (gm->id() != controller_) {
      controller_ = gm->id();
      pressed_ = false;
    }
    if (gm->CanRun) pressed_ = true;
    if (gm->IsLevelComplete) return kPayout;
    if (gm->FinishPanel && gm->FinishPanel->activeSelf()) return kPanel;
    if (gm->MainObject && gm->MainObject->activeInHierarchy()) return kFlight;
    if (gm->RunEnd) return kThrow;
    return pressed_ ? kRun : kLoading;
  }

 private:
  ObjectId controller_;
  bool pressed_ = false;
};

bool underTest(Phase p) { return p != kLoading; }

struct LevelAllocations : ::testing::Test {
  TempDir tmp{"tr_level_alloc"};
};

TEST_F(LevelAllocations, PlayTouchesNoHeapOnceEachKindHasPlayed) {
  std::array<LevelCount, kLevels> levels;
  {
    Engine engine;
    ASSERT_EQ(engine.settings().open(tmp.path() / "data"), SettingsStore::Opened::Ready);
    engine.random().setSeed(1);
    registerGameScenes(engine);
    engine.loadScene(0);
    AutoplayOptions options;
    options.levels = kLevels;
    options.seed = 1;
    Autoplayer player(options, nullptr);
    PhaseWatch watch;
    gameThread = std::this_thread::get_id();
    heap::observer = observe;
    heap::counting = true;  // the observer counts the game thread's allocations
    int level = 0, kind = -1;
    for (int frame = 0; frame < options.frameBound() && !player.done(); ++frame) {
      if (!player.beforeFrame(engine)) break;  // the player's own work is not the game's
      if (GameManager* gm = GameManager::Instance.get()) kind = gm->ObjType();
      const long before = onGameThread;
      const int tracesBefore = tracesKept;
      watching = true;
      engine.runFrame(1.f / 60.f);
      watching = false;
      const long made = onGameThread - before;
      const Phase phase = watch.after(engine);
      LevelCount& count = levels[size_t(level)];
      if (phase != kLoading && count.kind < 0) count.kind = kind;
      ++count.frames[phase];
      count.allocations[phase] += made;
      if (!underTest(phase)) tracesKept = tracesBefore;  // not kept
      player.afterFrame(engine);
      level = std::min(static_cast<int>(player.finished().size()), kLevels - 1);
    }
    heap::counting = false;
    heap::observer = nullptr;
    ASSERT_TRUE(player.error().empty()) << player.error();
    ASSERT_TRUE(player.done()) << player.finished().size() << " of " << kLevels << " levels";
  }

  std::set<int> kinds;
  for (int l = 0; l < kLevels; ++l) {
    const LevelCount& c = levels[size_t(l)];
    std::printf("level %d, kind %d:", l + 1, c.kind);
    for (int p = kRun; p < kPhases; ++p)
      std::printf(" %s %ld in %d frames%s", kPhaseNames[p], c.allocations[p], c.frames[p],
                  p + 1 < kPhases ? "," : "\n");
    kinds.insert(c.kind);
    for (int p = kRun; p < kPhases; ++p) {
      EXPECT_GT(c.frames[p], 0) << "level " << l + 1 << " has a " << kPhaseNames[p];
      EXPECT_EQ(c.allocations[p], 0) << "heap allocations in the " << kPhaseNames[p] << " of level "
                                     << l + 1 << " (kind " << c.kind << ")";
    }
  }
  EXPECT_EQ(kinds.size(), size_t(kKinds)) << "every kind played";
  const int kept = std::min<int>(tracesKept, kKeptTraces);
  for (int i = 0; i < kept; ++i) {
    std::fprintf(stderr, "allocation %d in a frame under test:\n", i + 1);
    backtrace_symbols_fd(traces[size_t(i)].data(), traceDepth[size_t(i)], STDERR_FILENO);
  }
}

}  // namespace
}  // namespace tr::test
