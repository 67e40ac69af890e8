#include "app/cli_game.h"

#include <chrono>
#include <climits>
#include <iostream>

#include "app/autoplayer.h"
#include "app/level_observer.h"
#include "app/replay.h"
#include "app/settings_command.h"
#include "app/start_phases.h"
#include "app/stop_signals.h"
#include "app/window_runner.h"
#include "game/options.h"
#include "platform/core/asset_cache.h"
#include "platform/core/data_folder.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"

namespace tr::cli {

DataFolder chooseDataFolder(const std::string& dataDir, bool toolRun) {
  DataFolder data;
  data.toolInMemory = toolRun && dataDir.empty();
  data.path = data.toolInMemory ? std::filesystem::path()
              : dataDir.empty() ? defaultDataFolder()
                                : std::filesystem::path(dataDir);
  if (dataDir.empty() && !data.path.empty()) {
    data.problem = defaultDataFolderProblem();
    if (!data.problem.empty()) data.path.clear();
  }
  return data;
}

int stoppedBy(int signal, bool saved) {
  std::cerr << "throwrun: stopped by " << stopSignalName(signal)
            << (saved ? "; the progress is saved\n" : "\n");
  return 128 + signal;
}

int GameRun::open() {
  // An offscreen picture of level 5 or an autoplayer playing on must not move the player's save
  // on either, nor may a replay's recorded progress.
  const bool toolRun =
      start_.tool || !line_.screenshot.empty() || line_.autoplay || !line_.replayPath.empty();
  data_ = chooseDataFolder(line_.dataDir, toolRun);

#if THROWRUN_HAS_WINDOW
  // A window with no display to show it on is refused before the run makes anything (the data
  // folder, the trace file).
  if (!start_.tool && line_.screenshot.empty()) {
    if (std::string why = openDisplay(); !why.empty()) {
      std::cerr << why << "\n";
      return 1;
    }
  }
#endif

  // From here on a stop signal ends the run at the next frame, with its progress saved.
  installStopSignals();
  engine_ = std::make_shared<Engine>();
  Engine& engine = *engine_;
  engine.assetCache().setFolder(line_.cacheDir ? std::filesystem::path(*line_.cacheDir)
                                : defaultCacheFolderProblem().empty() ? defaultCacheFolder()
                                                                      : std::filesystem::path());
  if (int code = openReplay()) return code;
  if (!line_.tracePath.empty() && !engine.trace().open(line_.tracePath)) {
    std::cerr << "throwrun: cannot write the trace file " << line_.tracePath << ": "
              << engine.trace().error() << "\n";
    return 1;
  }
  engine.log().setEcho(line_.verbose);
  if (line_.verbose) start_phases::show();
  if (int code = openProgress()) return code;
  seedGenerator();
  options::apply(engine);
  return 0;
}

int GameRun::openReplay() {
  if (line_.replayPath.empty()) return 0;
  // The run a replay recorded starts where that one did; its own set-up is not in the trace.
  std::string error;
  auto replay = readReplayFile(line_.replayPath, THROWRUN_VERSION, error);
  if (!replay) {
    std::cerr << "throwrun: " << error << "\n";
    return kUsageError;
  }
  prepareReplay(*engine_, *replay);
  replayer_ =
      std::make_shared<ReplayPlayer>(std::move(*replay), &std::cout, start_.replayLevelLines);
  return 0;
}

int GameRun::openProgress() {
  if (replayer_ || (data_.toolInMemory && start_.tool && start_.name.empty())) {
    // Nothing to say: a replay's progress is the recorded one, in memory (the player's save is
    // not touched), and a drive stores nothing.
    return 0;
  }
  if (data_.toolInMemory) {
    std::cerr << "throwrun: "
              << (start_.tool                 ? std::string(start_.name)
                  : !line_.screenshot.empty() ? std::string("a screenshot run")
                                              : std::string("the autoplayer"))
              << " keeps its progress in memory (give --data-dir DIR to load and store it)\n";
    return 0;
  }
  if (data_.path.empty()) {
    std::cerr << "throwrun: "
              << (data_.problem.empty() ? "no data folder (set HOME or give --data-dir DIR)"
                                        : data_.problem +
                                              ", so there is no data folder (give "
                                              "--data-dir DIR)")
              << "; progress is kept in memory only\n";
    return 0;
  }
  if (int code = openGameSettings(engine_->settings(), data_.path, std::cerr)) return finish(code);
  return 0;
}

void GameRun::seedGenerator() {
  // Tools' runs are reproducible; a played game differs from run to run unless seeded.
  seed_ = line_.seed.value_or(0);
  if (replayer_) {
    seed_ = replayer_->replay().seed;
  } else if (line_.seed) {
    engine_->random().setSeed(*line_.seed);
  } else if (!start_.tool && line_.screenshot.empty()) {
    seed_ = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine_->random().setSeed(seed_);
  }
}

void GameRun::loadScene(int GameScenes::*scene, const GalleryStart& gallery) {
  const GameScenes scenes = registerGameScenes(*engine_, gallery);
  start_phases::mark("settings opened, scenes registered");
  // Headless runs with no picture to save neither show nor play what they make.
  if (start_.tool && line_.screenshot.empty()) engine_->setOutputs({false, false});
  engine_->loadScene(scenes.*scene);
}

bool GameRun::savedAll() {
  // The store has said why as it happened; the run's end says what it means.
  if (engine_->settings().save() && !engine_->settings().unsaved()) return true;
  std::cerr << "throwrun: the progress of this run could not be saved to " << data_.path.string()
            << "\n";
  return false;
}

int GameRun::finish(int code) {
  if (line_.tracePath.empty() || engine_->trace().flush()) return code;
  std::cerr << "throwrun: could not write the trace file " << line_.tracePath << ": "
            << engine_->trace().error() << "\n";
  return code ? code : 1;
}

#if !THROWRUN_HAS_WINDOW
int GameRun::runInWindow(const WindowDefaults&) {
  std::cerr
      << "throwrun: this build has no window; it runs `throwrun sim` and `throwrun settings`\n";
  return finish(kUsageError);
}
#else
namespace {

// The command's window as the command line asks for it.
WindowOptions windowFor(const CommandLine& line, const WindowDefaults& defaults) {
  WindowOptions window;
  window.frames = line.frames.value_or(line.screenshot.empty() ? 0 : 1);
  window.screenshot = line.screenshot;
  window.drawCounts = line.verbose;
  window.title = defaults.title;
  if (!line.windowSize.empty()) window.size = parseWindowSize(line.windowSize);
  if (line.fullscreen || line.windowed) window.fullscreen = line.fullscreen;
  window.remember = defaults.remember;
  window.startSize = defaults.startSize;
  return window;
}

}  // namespace

int GameRun::runInWindow(const WindowDefaults& defaults) {
  Engine& engine = *engine_;
  // What the loop uses lives as long as it: in the browser, past this function.
  struct Kept {
    std::shared_ptr<Engine> engine;
    std::shared_ptr<LevelObserver> observer;
    std::shared_ptr<Autoplayer> autoplay;
    std::shared_ptr<ReplayPlayer> replayer;
    std::shared_ptr<ReplayRecorder> recorder;
  };
  auto kept = std::make_shared<Kept>();
  kept->engine = engine_;
  kept->replayer = replayer_;
  WindowOptions window = windowFor(line_, defaults);
  window.keepAlive = kept;
  // The trace's level lines, as in sim.
  auto observer = std::make_shared<LevelObserver>();
  kept->observer = observer;
  window.afterFrame = [observer](Engine& e) { observer->afterFrame(e); };
  std::shared_ptr<Autoplayer> autoplay;
  if (line_.autoplay) {
    // The autoplayer writes the level lines itself and feeds each tick's input, as in a headless
    // run; it plays on until the player closes the window.
    AutoplayOptions options;
    options.levels = INT_MAX;
    options.seed = line_.seed.value_or(0);
    autoplay = std::make_shared<Autoplayer>(options, &std::cout);
    kept->autoplay = autoplay;
    window.afterFrame = nullptr;
    window.driver = autoplay.get();
  }
  if (replayer_) {
    window.driver = replayer_.get();
    window.replaying = true;
    if (!window.size) window.size = glm::ivec2(replayer_->replay().screen);
    window.remember = false;
  }
  if (!line_.recordPath.empty()) {
    kept->recorder = std::make_shared<ReplayRecorder>(engine, seed_, THROWRUN_VERSION);
    window.recorder = kept->recorder.get();
  }
  int code = tr::runWindow(engine, window);
  start_phases::mark("window closed");
  if (autoplay) autoplay->afterRun(engine);  // the level lines still held back for the disk
  if (autoplay && !autoplay->error().empty())
    std::cerr << "throwrun: " << autoplay->error() << "\n";
  if (kept->recorder) {
    std::string error;
    if (!writeReplayFile(line_.recordPath, kept->recorder->replay(), error)) {
      std::cerr << "throwrun: " << error << "\n";
      if (code == 0) code = 1;
    }
  }
  const bool saved = savedAll();
  if (stopSignal()) code = stoppedBy(stopSignal(), saved && engine.settings().persistent());
  else if (!saved && code == 0) code = 1;
  code = finish(code);
  start_phases::mark("settings and trace flushed");
  return code;
}
#endif

}  // namespace tr::cli
