// throwrun: the game in a window, and its headless, sandbox, effects and settings commands.

#include <CLI/CLI.hpp>
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplayer.h"
#include "app/cli_numbers.h"
#include "app/cli_suggest.h"
#include "app/headless_runner.h"
#include "app/level_observer.h"
#include "app/replay.h"
#include "app/sandbox_script.h"
#include "app/settings_command.h"
#include "app/start_phases.h"
#include "app/stop_signals.h"
#include "app/window_runner.h"
#include "game/options.h"
#include "platform/core/asset_cache.h"
#include "platform/core/data_folder.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "scenes/scene_registry.h"

namespace {

// Usage errors (a wrong flag, a bad value) end the program with this code, as shells expect.
constexpr int kUsageError = 2;

// The sandbox opens landscape.
[[maybe_unused]] constexpr glm::ivec2 kToolWindow{960, 540};  // unused without a window

// The exit code of a run a stop signal ended: 128 + its number, as a shell reports it.
int stoppedBy(int signal, bool saved = false) {
  std::cerr << "throwrun: stopped by " << tr::stopSignalName(signal)
            << (saved ? "; the progress is saved\n" : "\n");
  return 128 + signal;
}

// `throwrun sandbox --script`: headless frames, and the last one drawn offscreen for a screenshot.
int runSandboxScript(tr::Engine& engine, const std::string& path, int telemetry,
                     std::optional<int> frames, const std::string& screenshot) {
  std::vector<tr::ScriptEvent> events;
  std::string error;
  if (!tr::readSandboxScript(path, events, error)) {
    std::cerr << "throwrun: " << path << ": " << error << "\n";
    return kUsageError;
  }
  // By default the drive lasts one second past the script's last event (within the frames a run
  // may take).
  const int total =
      frames.value_or(std::min((events.empty() ? 0 : events.back().frame) + 60, tr::kMaxRunFrames));
  tr::SandboxScriptDriver driver(std::move(events), telemetry);
  tr::HeadlessResult result =
      tr::runHeadless(engine, screenshot.empty() ? total : total - 1, &driver);
  int code = 0;
  if (!screenshot.empty() && driver.error().empty()) {
#if !THROWRUN_HAS_WINDOW
    std::cerr << "throwrun: this build has no renderer, so it cannot save screenshots\n";
    code = kUsageError;
#else
    tr::WindowOptions window;
    window.frames = 1;
    window.screenshot = screenshot;
    window.size = kToolWindow;
    window.remember = false;
    driver.beforeFrame(engine);
    window.afterFrame = [&driver](tr::Engine& e) { driver.afterFrame(e); };
    code = tr::runWindow(engine, window);
    ++result.frames;
#endif
  }
  std::cout << tr::headlessSummary(engine, result, &driver) << std::endl;
  if (result.stoppedBy) return stoppedBy(result.stoppedBy);
  if (!driver.error().empty()) {
    std::cerr << "throwrun: " << path << ": " << driver.error() << "\n";
    return 1;
  }
  return code;
}

// `throwrun sim --replay`: the recorded ticks headless, or up to --frames of them, the last one
// drawn offscreen with --screenshot.
int runSimReplay(tr::Engine& engine, tr::ReplayPlayer& replayer, std::optional<int> frames,
                 const std::string& screenshot) {
  const int recorded = static_cast<int>(replayer.replay().ticks);
  const int total = std::min(frames.value_or(recorded), recorded);
  tr::HeadlessResult result =
      tr::runHeadless(engine, screenshot.empty() ? total : total - 1, &replayer);
  int code = 0;
  if (!screenshot.empty()) {
#if !THROWRUN_HAS_WINDOW
    std::cerr << "throwrun: this build has no renderer, so it cannot save screenshots\n";
    return kUsageError;
#else
    tr::WindowOptions window;
    window.frames = 1;
    window.screenshot = screenshot;
    window.size = glm::ivec2(replayer.replay().screen);
    window.remember = false;
    window.driver = &replayer;
    window.replaying = true;
    code = tr::runWindow(engine, window);
    ++result.frames;
#endif
  }
  std::cout << tr::headlessSummary(engine, result, &replayer) << std::endl;
  return code;
}

// After a usage error: the command or option nearest to a mistyped one.
void suggestNearest(CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> commands, options;
  CLI::App* given = &app;
  for (CLI::App* c : app.get_subcommands([](CLI::App*) { return true; })) {
    commands.push_back(c->get_name());
    if (!args.empty() && args[0] == c->get_name()) given = c;
  }
  for (const CLI::Option* o : given->get_options())
    for (const std::string& name : o->get_lnames()) options.push_back("--" + name);
  if (auto s = tr::suggestFor(args, commands, options))
    std::cerr << "throwrun: " << s->typed << ": did you mean `" << s->meant << "`?\n";
}

int run(int argc, char** argv) {
  CLI::App app{"Throwrun: a 3D throwing game. Without a command it plays the game in a window.",
               "throwrun"};
  app.set_version_flag("--version", std::string("throwrun ") + THROWRUN_VERSION,
                       "Print the version and exit");

  std::string dataDir;
  std::optional<std::string> cacheDir;
  std::optional<uint64_t> seed;
  std::string tracePath, screenshot, windowSize, recordPath, replayPath;
  std::optional<int> frames;
  int levels = 0;
  bool verbose = false, fullscreen = false, windowed = false, autoplayWindow = false;

  auto* play = app.add_subcommand("play", "The game in a window (the default)");
  auto* sim = app.add_subcommand("sim", "Run headless at a fixed 1/60 s a frame, print a summary");
  auto* sandbox = app.add_subcommand("sandbox", "The vehicle sandbox scene in a window");
  auto* effects = app.add_subcommand("effects", "A gallery of the screen effects in a window");
  auto* settings = app.add_subcommand(
      "settings", "See, edit and reset stored progress: list, get KEY, set KEY VALUE, reset");
  app.require_subcommand(0, 1);

  // Every command lists the options that apply to it, the shared ones included; the top level
  // takes play's, so `throwrun --seed 3` plays.
  // An empty --data-dir would silently mean the default folder (the player's save) or none.
  const CLI::Validator aFolder(
      [](std::string& path) {
        return path.empty() ? std::string("must name a folder") : std::string();
      },
      "", "folder");
  auto dataDirOption = [&](CLI::App* cmd) {
    if (cmd->get_name() == "sim")  // a tool run: the player's save only when asked for
      cmd->add_option("--data-dir", dataDir,
                      "Load and store progress in this folder (default: in memory only)")
          ->check(aFolder);
    else
      cmd->add_option("--data-dir", dataDir, "Where stored settings live")
          ->default_str(tr::defaultDataFolder().string())
          ->check(aFolder);
  };
  auto runOptions = [&](CLI::App* cmd) {
    dataDirOption(cmd);
    cmd->add_option(
           "--cache-dir", cacheDir,
           "Where made sounds, textures and shader programs are kept between runs ('': nowhere)")
        ->default_str(tr::defaultCacheFolder().string());
    cmd->add_option("--seed", seed, "Seed of the shared random generator")
        ->check(tr::wholeNumberOption<uint64_t>(0, UINT64_MAX));
    cmd->add_option("--trace", tracePath, "Write the event trace (JSON lines) to this file");
    cmd->add_option("--frames", frames, "How many frames to run (sim: default 600)")
        ->check(tr::wholeNumberOption(1, tr::kMaxRunFrames));
    cmd->add_flag("--verbose", verbose, "Echo the debug log to standard error");
  };
  auto windowOptions = [&](CLI::App* cmd) {
    runOptions(cmd);
    cmd->add_option("--screenshot", screenshot,
                    "Render offscreen, save a PNG after --frames frames, exit");
    auto* full =
        cmd->add_flag("--fullscreen", fullscreen, "Start fullscreen (F11 toggles; remembered)");
    auto* win = cmd->add_flag("--windowed", windowed, "Start in a window (remembered)");
    full->excludes(win);
    cmd->add_option("--window", windowSize, "Window size in points, WIDTHxHEIGHT (remembered)")
        ->check([](const std::string& v) {
          return tr::parseWindowSize(v)
                     ? std::string()
                     : "WIDTHxHEIGHT, each side " + std::to_string(tr::kMinWindowSide) + " to " +
                           std::to_string(tr::kMaxWindowSide);
        });
  };
  // A replay brings its own seed and progress.
  auto replayOption = [&](CLI::App* cmd) {
    cmd->add_option("--replay", replayPath,
                    "Play this replay file (as `throwrun play` records them)")
        ->check(CLI::ExistingFile)
        ->excludes(cmd->get_option("--seed"))
        ->excludes(cmd->get_option("--data-dir"));
  };
  auto playOptions = [&](CLI::App* cmd) {
    windowOptions(cmd);
    auto* autoplayFlag = cmd->add_flag(
        "--autoplay", autoplayWindow,
        "Let the autoplayer play the game (with --screenshot: see any stage of a level)");
    cmd->add_option("--record", recordPath,
                    "Record a replay of this run into this file (its seed, progress and input)");
    replayOption(cmd);
    cmd->get_option("--replay")->excludes(autoplayFlag)->excludes(cmd->get_option("--record"));
  };
  playOptions(&app);
  playOptions(play);
  windowOptions(sandbox);
  windowOptions(effects);
  runOptions(sim);
  replayOption(sim);
  sim->add_option("--screenshot", screenshot,
                  "Render the run offscreen instead, save a PNG after --frames frames");
  sim->add_option("--levels", levels, "Autoplay this many levels")
      ->check(tr::wholeNumberOption(1, 1'000'000));
  std::string choice = "mixed";
  std::optional<float> skill;
  sim->add_option("--choice", choice,
                  "Finish button the autoplayer presses: reward, nothanks or mixed")
      ->check(CLI::IsMember({"reward", "nothanks", "mixed"}));
  sim->add_option("--skill", skill,
                  "How well the autoplayer steers, 0 to 1 (default: drawn per level)")
      ->check(tr::decimalOption(0.0, 1.0));
  for (const char* excluded : {"--levels", "--choice", "--skill"})
    sim->get_option("--replay")->excludes(sim->get_option(excluded));
  std::string effectName, effectPicture;
  std::vector<std::string> effectSettings;
  bool listEffects = false, effectsPaused = false;
  effects->add_option("--effect", effectName,
                      "Open this effect large (its class name, \"_Custom\" optional)");
  effects->add_option("--set", effectSettings, "FIELD=VALUE for the effect (repeatable)")
      ->take_all();
  effects->add_option("--picture", effectPicture,
                      "What the effect is shown over: scene, panel or sprite");
  effects->add_flag("--paused", effectsPaused, "Start with time stopped");
  effects->add_flag("--list", listEffects,
                    "Print every effect with its fields, ranges and defaults");
  dataDirOption(settings);
  std::string script;
  int telemetry = 0;
  sandbox
      ->add_option("--script", script,
                   "Drive headless at 1/60 s a frame from this timeline of FRAME ACTION ARGS lines")
      ->check(CLI::ExistingFile);
  sandbox
      ->add_option("--telemetry", telemetry,
                   "With --script: a car event in the trace every N frames")
      ->check(tr::wholeNumberOption(1, 100'000'000));
  std::vector<std::string> settingsArgs;
  settings->add_option("words", settingsArgs, "list | get KEY | set KEY VALUE | reset");
  tr::SettingsCommandOptions settingsOptions;
  settings->add_flag("--new-key", settingsOptions.newKey,
                     "Let set store a key the game does not use");

  // The version flag answers as soon as it is read, so what else the line asks would go unseen.
  if (argc > 2 && std::find(argv + 1, argv + argc, std::string_view("--version")) != argv + argc) {
    std::cerr << "throwrun: --version takes nothing else\nRun with --help for more information.\n";
    return kUsageError;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);  // help and version print to standard output and succeed
    if (code != 0) suggestNearest(app, std::vector<std::string>(argv + 1, argv + argc));
    return code == 0 ? 0 : kUsageError;
  }

  // A headless run is a tool, not the player's game: it never touches the player's save unless
  // it is given a folder.
  // The same holds for the tools' offscreen and autoplayed runs: a picture of level 5 or an
  // autoplayer playing on must not move the player's save on.
  // A scripted drive only reads (the data folder holds nothing it plays with) and so does the
  // effects' listing, which needs no engine at all.
  const bool toolRun =
      *sim || !screenshot.empty() || autoplayWindow || !script.empty() || !replayPath.empty();
  if (*effects && listEffects) {
    std::cout << tr::effectsListing();
    return 0;
  }
  const bool simInMemory = toolRun && dataDir.empty();
  std::filesystem::path dataFolder = simInMemory       ? std::filesystem::path()
                                     : dataDir.empty() ? tr::defaultDataFolder()
                                                       : std::filesystem::path(dataDir);

  // A home folder that does not exist is not made: the default folders are then not used.
  std::string noDataFolder;
  if (dataDir.empty() && !dataFolder.empty()) {
    noDataFolder = tr::defaultDataFolderProblem();
    if (!noDataFolder.empty()) dataFolder.clear();
  }
  if (*settings) {
    settingsOptions.noFolderReason = noDataFolder;
    return tr::runSettingsCommand(settingsArgs, dataFolder, std::cout, std::cerr, settingsOptions);
  }

#if THROWRUN_HAS_WINDOW
  // A window with no display to show it on is refused before the run makes anything (the data
  // folder, the trace file).
  const bool windowRun = !*sim && screenshot.empty() && script.empty() && !listEffects;
  if (windowRun) {
    if (std::string why = tr::openDisplay(); !why.empty()) {
      std::cerr << why << "\n";
      return 1;
    }
  }
#endif

  // From here on a stop signal ends the run at the next frame, with its progress saved.
  tr::installStopSignals();
  // Shared, as the browser's frame loop keeps it after this function has handed over.
  auto engineOwner = std::make_shared<tr::Engine>();
  tr::Engine& engine = *engineOwner;
  engine.assetCache().setFolder(cacheDir ? std::filesystem::path(*cacheDir)
                                : tr::defaultCacheFolderProblem().empty()
                                    ? tr::defaultCacheFolder()
                                    : std::filesystem::path());
  // The run a replay recorded starts where that one did; its own set-up is not in the trace.
  std::shared_ptr<tr::ReplayPlayer> replayer;
  if (!replayPath.empty()) {
    std::string error;
    auto replay = tr::readReplayFile(replayPath, THROWRUN_VERSION, error);
    if (!replay) {
      std::cerr << "throwrun: " << error << "\n";
      return kUsageError;
    }
    tr::prepareReplay(engine, *replay);
    replayer = std::make_shared<tr::ReplayPlayer>(std::move(*replay), &std::cout, sim->parsed());
  }
  if (!tracePath.empty() && !engine.trace().open(tracePath)) {
    std::cerr << "throwrun: cannot write the trace file " << tracePath << ": "
              << engine.trace().error() << "\n";
    return 1;
  }
  // A trace with lines missing is not the run's trace: the run fails.
  auto finish = [&](int code) {
    if (tracePath.empty() || engine.trace().flush()) return code;
    std::cerr << "throwrun: could not write the trace file " << tracePath << ": "
              << engine.trace().error() << "\n";
    return code ? code : 1;
  };
  // The store has said why as it happened; the run's end says what it means.
  auto savedAll = [&] {
    if (engine.settings().save() && !engine.settings().unsaved()) return true;
    std::cerr << "throwrun: the progress of this run could not be saved to " << dataFolder.string()
              << "\n";
    return false;
  };
  engine.log().setEcho(verbose);
  if (verbose) tr::start_phases::show();
  if (replayer || (simInMemory && !script.empty())) {
    // Nothing to say: a replay's progress is the recorded one, in memory (the player's save is
    // not touched), and a drive stores nothing.
  } else if (simInMemory) {
    std::cerr << "throwrun: "
              << (*sim                  ? "sim"
                  : !screenshot.empty() ? "a screenshot run"
                                        : "the autoplayer")
              << " keeps its progress in memory (give --data-dir DIR to load and store it)\n";
  } else if (dataFolder.empty()) {
    std::cerr << "throwrun: "
              << (noDataFolder.empty() ? "no data folder (set HOME or give --data-dir DIR)"
                                       : noDataFolder +
                                             ", so there is no data folder (give "
                                             "--data-dir DIR)")
              << "; progress is kept in memory only\n";
  } else if (int code = tr::openGameSettings(engine.settings(), dataFolder, std::cerr)) {
    return finish(code);
  }
  // Headless runs are reproducible; a played game differs from run to run unless seeded.
  uint64_t usedSeed = seed.value_or(0);
  if (replayer) {
    usedSeed = replayer->replay().seed;
  } else if (seed) {
    engine.random().setSeed(*seed);
  } else if (!*sim && screenshot.empty() && script.empty()) {
    usedSeed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine.random().setSeed(usedSeed);
  }

  tr::options::apply(engine);
  tr::GalleryStart galleryStart;
  if (*effects) {
    std::string error;
    auto start = tr::galleryStartFrom(effectName, effectSettings, effectPicture, error);
    if (!start) {
      std::cerr << "throwrun effects: " << error << "\n";
      return kUsageError;
    }
    galleryStart = *start;
    galleryStart.paused = galleryStart.paused || effectsPaused;
  }
  const tr::GameScenes scenes = tr::registerGameScenes(engine, galleryStart);
  tr::start_phases::mark("settings opened, scenes registered");
  int scene = scenes.game;
  if (*sandbox) scene = scenes.sandbox;
  if (*effects) scene = scenes.effects;
  // Headless runs with no picture to save neither show nor play what they make.
  if (screenshot.empty() && (*sim || !script.empty())) engine.setOutputs({false, false});
  engine.loadScene(scene);

  if (!script.empty()) return runSandboxScript(engine, script, telemetry, frames, screenshot);

  if (*sim && replayer) return finish(runSimReplay(engine, *replayer, frames, screenshot));

  if (*sim && screenshot.empty()) {
    // With --levels the autoplayer plays until they are done (each level has its own time bound);
    // --frames then only caps the run.
    std::unique_ptr<tr::Autoplayer> autoplay;
    if (levels > 0) {
      tr::AutoplayOptions options;
      options.levels = levels;
      options.seed = seed.value_or(0);
      options.choice = choice == "reward"     ? tr::FinishChoice::Reward
                       : choice == "nothanks" ? tr::FinishChoice::NoThanks
                                              : tr::FinishChoice::Mixed;
      options.skill = skill;
      autoplay = std::make_unique<tr::Autoplayer>(options, &std::cout);
    }
    tr::HeadlessResult result =
        tr::runHeadless(engine, frames.value_or(autoplay ? INT_MAX : 600), autoplay.get());
    tr::start_phases::mark("frames run");
    const bool saved = savedAll();
    std::cout << tr::headlessSummary(engine, result, autoplay.get()) << std::endl;
    if (result.stoppedBy)
      return finish(stoppedBy(result.stoppedBy, saved && engine.settings().persistent()));
    if (!saved) return finish(1);
    if (autoplay && !autoplay->error().empty()) {
      std::cerr << "throwrun: " << autoplay->error() << "\n";
      return finish(1);
    }
    if (autoplay && !autoplay->done()) {
      std::cerr << "throwrun: the run ended after " << result.frames << " frames, before " << levels
                << " levels were played\n";
      return finish(1);
    }
    return finish(0);
  }

#if !THROWRUN_HAS_WINDOW
  std::cerr
      << "throwrun: this build has no window; it runs `throwrun sim` and `throwrun settings`\n";
  return finish(kUsageError);
#else
  // What the loop uses lives as long as it: in the browser, past this function.
  struct Kept {
    std::shared_ptr<tr::Engine> engine;
    std::shared_ptr<tr::LevelObserver> observer;
    std::shared_ptr<tr::Autoplayer> autoplay;
    std::shared_ptr<tr::ReplayPlayer> replayer;
    std::shared_ptr<tr::ReplayRecorder> recorder;
  };
  auto kept = std::make_shared<Kept>();
  kept->engine = engineOwner;
  kept->replayer = replayer;
  tr::WindowOptions window;
  window.keepAlive = kept;
  window.frames = frames.value_or(screenshot.empty() ? 0 : 1);
  window.screenshot = screenshot;
  window.drawCounts = verbose;
  if (*sandbox) window.title = "Throwrun sandbox";
  if (*effects) window.title = "Throwrun effects";
  if (!windowSize.empty()) window.size = tr::parseWindowSize(windowSize);
  if (fullscreen || windowed) window.fullscreen = fullscreen;
  // The tools leave the game's remembered window alone. The sandbox drives landscape; the
  // gallery keeps a tall window, its field panel under the large picture.
  if (*sandbox || *effects) window.remember = false;
  if (*sandbox) window.startSize = kToolWindow;
  if (*effects) window.startSize = glm::ivec2(720, 1280);
  // The trace's level lines, as in sim.
  auto observer = std::make_shared<tr::LevelObserver>();
  kept->observer = observer;
  window.afterFrame = [observer](tr::Engine& e) { observer->afterFrame(e); };
  std::shared_ptr<tr::Autoplayer> autoplay;
  if (autoplayWindow) {
    // The autoplayer writes the level lines itself and feeds each tick's input, as in a headless
    // run; it plays on until the player closes the window.
    tr::AutoplayOptions options;
    options.levels = INT_MAX;
    options.seed = seed.value_or(0);
    autoplay = std::make_shared<tr::Autoplayer>(options, &std::cout);
    kept->autoplay = autoplay;
    window.afterFrame = nullptr;
    window.driver = autoplay.get();
  }
  if (replayer) {
    window.driver = replayer.get();
    window.replaying = true;
    if (!window.size) window.size = glm::ivec2(replayer->replay().screen);
    window.remember = false;
  }
  if (!recordPath.empty()) {
    kept->recorder = std::make_shared<tr::ReplayRecorder>(engine, usedSeed, THROWRUN_VERSION);
    window.recorder = kept->recorder.get();
  }
  int code = tr::runWindow(engine, window);
  tr::start_phases::mark("window closed");
  if (autoplay) autoplay->afterRun(engine);  // the level lines still held back for the disk
  if (autoplay && !autoplay->error().empty())
    std::cerr << "throwrun: " << autoplay->error() << "\n";
  if (kept->recorder) {
    std::string error;
    if (!tr::writeReplayFile(recordPath, kept->recorder->replay(), error)) {
      std::cerr << "throwrun: " << error << "\n";
      if (code == 0) code = 1;
    }
  }
  const bool saved = savedAll();
  if (tr::stopSignal()) code = stoppedBy(tr::stopSignal(), saved && engine.settings().persistent());
  else if (!saved && code == 0) code = 1;
  code = finish(code);
  tr::start_phases::mark("settings and trace flushed");
  return code;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  tr::start_phases::begin();
  try {
    const int code = run(argc, argv);
#if defined(__EMSCRIPTEN__) && THROWRUN_HAS_WINDOW
    // The page keeps its runtime after main returns: an error must end it for the page to say so.
    if (code != 0) emscripten_force_exit(code);
#endif
    return code;
  } catch (const std::bad_alloc&) {
    std::fputs("throwrun: out of memory\n", stderr);
    return 1;
  } catch (const std::length_error&) {
    // A size beyond what a container can hold: the same as running out of memory to the player.
    std::fputs("throwrun: out of memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "throwrun: %s\n", e.what());
    return 1;
  }
}
