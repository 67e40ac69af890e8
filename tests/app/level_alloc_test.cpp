// Whole levels of the game scene, played by the autoplayer, must not touch the heap from the
// run's first press to the reload: the run, the throw and the flight, with every gate, impact,
// sound, particle and loose part they bring, the finish panel and the coin payout. The four
// throwable kinds take turns, so eight levels play each kind twice: the first round on a fresh
// data folder (its first stored progress, each kind's first throw), the second after reloads
// (copies kept and reused). Both are held to zero.
// Drawn too: the same levels again with every frame drawn by the GL renderer offscreen. Its
// first round compiles the programs and fills what the renderer keeps; the second is held to zero.
// The drawn run is small (a 90x160 screen, a 128-texel shadow map) because the software
// rasteriser's time goes by the pixel while the heap's use goes by what is drawn: every mesh,
// shadow caster, particle and label is still drawn each frame, the labels at 5 to 11 pixels.
// This binary counts allocations (tests/support/counting_allocator), Bullet's too (its blocks
// come through operator new), so it stands alone.

#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/autoplayer.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/render/egl/offscreen_gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render_settings.h"
#include "scenes/scene_registry.h"
#include "tests/support/autoplay.h"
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

// Plays the eight levels with the allocations of each frame counted by phase; `draw`, when
// given, draws each frame after it ran, as the window does, and is counted with it; the screen
// is then `screen` pixels, and `prepare` sees each frame before it is counted (a test's own
// set-up of a new scene). Backtraces are kept from level `heldFrom` (0-based) on.
using Levels = std::array<LevelCount, kLevels>;
void playLevels(const std::filesystem::path& data, Levels& levels, int heldFrom,
                const std::function<void(Engine&)>& draw = {}, vec2 screen = vec2(540, 960),
                const std::function<void(Engine&)>& prepare = {}) {
  Engine engine;
  engine.setScreenSize(screen);
  ASSERT_EQ(engine.settings().open(data), SettingsStore::Opened::Ready);
  engine.random().setSeed(1);
  loadGameScenes(engine);
  const AutoplayOptions options = autoplayOptions(kLevels, 1, FinishChoice::Mixed);
  Autoplayer player(options, nullptr);
  PhaseWatch watch;
  gameThread = std::this_thread::get_id();
  tracesKept = 0;
  heap::observer = observe;
  heap::counting = true;  // the observer counts the game thread's allocations
  int level = 0, kind = -1;
  for (int frame = 0; frame < options.frameBound() && !player.done(); ++frame) {
    if (!player.beforeFrame(engine)) break;  // the player's own work is not the game's
    if (GameManager* gm = GameManager::Instance.get()) kind = gm->ObjType();
    if (prepare) prepare(engine);
    const long before = onGameThread;
    const int tracesBefore = tracesKept;
    watching = level >= heldFrom;
    engine.runFrame(1.f / 60.f);
    if (draw) draw(engine);
    watching = false;
    const long made = onGameThread - before;
    const Phase phase = watch.after(engine);
    LevelCount& count = levels[size_t(level)];
    if (phase != kLoading && count.kind < 0) count.kind = kind;
    ++count.frames[phase];
    count.allocations[phase] += made;
    if (!underTest(phase) || level < heldFrom) tracesKept = tracesBefore;  // not kept
    player.afterFrame(engine);
    level = std::min(static_cast<int>(player.finished().size()), kLevels - 1);
  }
  heap::counting = false;
  heap::observer = nullptr;
  ASSERT_TRUE(player.error().empty()) << player.error();
  ASSERT_TRUE(player.done()) << player.finished().size() << " of " << kLevels << " levels";
}

// Every phase of the levels from `heldFrom` on happened and allocated nothing; the first
// allocations found in them are written out.
void expectHeldClean(const Levels& levels, int heldFrom) {
  std::set<int> kinds;
  for (int l = 0; l < kLevels; ++l) {
    const LevelCount& c = levels[size_t(l)];
    std::printf("level %d, kind %d:", l + 1, c.kind);
    for (int p = kRun; p < kPhases; ++p)
      std::printf(" %s %ld in %d frames%s", kPhaseNames[p], c.allocations[p], c.frames[p],
                  p + 1 < kPhases ? "," : "\n");
    if (l < heldFrom) continue;
    kinds.insert(c.kind);
    for (int p = kRun; p < kPhases; ++p) {
      EXPECT_GT(c.frames[p], 0) << "level " << l + 1 << " has a " << kPhaseNames[p];
      EXPECT_EQ(c.allocations[p], 0) << "heap allocations in the " << kPhaseNames[p] << " of level "
                                     << l + 1 << " (kind " << c.kind << ")";
    }
  }
  EXPECT_EQ(kinds.size(), size_t(kKinds)) << "every kind played in the levels under test";
  const int kept = std::min<int>(tracesKept, kKeptTraces);
  for (int i = 0; i < kept; ++i) {
    std::fprintf(stderr, "allocation %d in a frame under test:\n", i + 1);
    backtrace_symbols_fd(traces[size_t(i)].data(), traceDepth[size_t(i)], STDERR_FILENO);
  }
}

struct LevelAllocations : ::testing::Test {
  TempDir tmp{"tr_level_alloc"};
};

TEST_F(LevelAllocations, PlayTouchesNoHeapFromTheFirstPress) {
  Levels levels;
  ASSERT_NO_FATAL_FAILURE(playLevels(tmp.path() / "data", levels, 0));
  expectHeldClean(levels, 0);
}

// The window draws every frame: the renderer (meshes, shadows, particles, the UI and its text,
// through the font atlas) is held to the same rule, on an offscreen context of a phone's shape.
TEST_F(LevelAllocations, DrawnPlayTouchesNoHeapOnceEachKindHasPlayed) {
  constexpr int kWidth = 90, kHeight = 160, kShadowTexels = 128;
  std::string error;
  std::unique_ptr<OffscreenGl> gl = OffscreenGl::create(kWidth, kHeight, error);
  ASSERT_TRUE(gl) << "no offscreen GL: " << error;
  GlRenderer renderer;
  Levels levels;
  const auto draw = [&](Engine& engine) { renderer.draw(engine, kWidth, kHeight); };
  // Each level's scene gets the small shadow map from its second frame on, outside the count.
  const auto smallShadows = [](Engine& engine) {
    if (Scene* scene = engine.scene())
      scene->system<RenderSettings>().shadowMapSize = kShadowTexels;
  };
  ASSERT_NO_FATAL_FAILURE(
      playLevels(tmp.path() / "data", levels, kKinds, draw, vec2(kWidth, kHeight), smallShadows));
  expectHeldClean(levels, kKinds);
}

}  // namespace
}  // namespace tr::test
