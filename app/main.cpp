// throwrun: the game in a window, and its headless, sandbox, effects and settings commands.

#include <CLI/CLI.hpp>

#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/cli_numbers.h"
#include "app/headless_runner.h"
#include "app/level_observer.h"
#include "app/settings_command.h"
#include "app/window_runner.h"
#include "platform/core/data_folder.h"
#include "platform/core/engine.h"
#include "scenes/scene_registry.h"

namespace {

int run(int argc, char** argv) {
  CLI::App app{"Throwrun: a 3D throwing game", "throwrun"};
  app.fallthrough();  // the shared options may follow the command

  std::string dataDir;
  std::optional<uint64_t> seed;
  std::string tracePath, screenshot;
  std::optional<int> frames;
  int levels = 0;
  app.add_option("--data-dir", dataDir, "Where stored settings live")
      ->default_str(tr::defaultDataFolder().string());
  std::optional<std::string> cacheDir;
  app.add_option("--cache-dir", cacheDir,
                 "Where made sounds, textures and shader programs are kept between runs ('': nowhere)")
      ->default_str(tr::defaultCacheFolder().string());
  app.add_option("--seed", seed, "Seed of the shared random generator")
      ->check(tr::wholeNumberOption<uint64_t>(0, UINT64_MAX));
  app.add_option("--trace", tracePath, "Write the event trace (JSON lines) to this file");
  app.add_option("--frames", frames, "How many frames to run (sim: default 600)")
      ->check(tr::wholeNumberOption(1, 100'000'000));
  app.add_option("--screenshot", screenshot, "Render offscreen, save a PNG after --frames frames, exit");
  bool autoplayWindow = false;

  auto* play = app.add_subcommand("play", "The game in a window (the default)");
  play->add_flag("--autoplay", autoplayWindow,
                 "Let the autoplayer play the game (with --screenshot: see any stage of a level)");
  auto* sim = app.add_subcommand("sim", "Run headless at a fixed 1/60 s a frame, print a summary");
  sim->add_option("--levels", levels, "Autoplay this many levels")->check(tr::wholeNumberOption(1, 1'000'000));
  std::string choice = "mixed";
  std::optional<float> skill;
  sim->add_option("--choice", choice, "Finish button the autoplayer presses: reward, nothanks or mixed")
      ->check(CLI::IsMember({"reward", "nothanks", "mixed"}));
  sim->add_option("--skill", skill, "How well the autoplayer steers, 0 to 1 (default: drawn per level)")
      ->check(tr::decimalOption(0.0, 1.0));
  auto* sandbox = app.add_subcommand("sandbox", "The vehicle sandbox scene in a window");
  auto* effects = app.add_subcommand("effects", "A gallery of the screen effects in a window");
  auto* settings = app.add_subcommand("settings", "See, edit and reset stored progress: list, get KEY, set KEY VALUE, reset");
  std::vector<std::string> settingsArgs;
  settings->add_option("words", settingsArgs, "list | get KEY | set KEY VALUE | reset");
  tr::SettingsCommandOptions settingsOptions;
  settings->add_flag("--new-key", settingsOptions.newKey, "Let set store a key the game does not use");
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  std::filesystem::path dataFolder = dataDir.empty() ? tr::defaultDataFolder() : std::filesystem::path(dataDir);

  if (*settings) {
    return tr::runSettingsCommand(settingsArgs, dataFolder, std::cout, std::cerr, settingsOptions);
  }

  tr::Engine engine;
  engine.assetCache().setFolder(cacheDir ? std::filesystem::path(*cacheDir) : tr::defaultCacheFolder());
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
    std::cerr << "throwrun: the progress of this run could not be saved to "
              << dataFolder.string() << "\n";
    return false;
  };
  if (dataFolder.empty()) {
    engine.log().write("No data folder: progress is kept in memory only");
  } else if (int code = tr::openGameSettings(engine.settings(), dataFolder, std::cerr)) {
    return finish(code);
  }
  // Headless runs are reproducible; a played game differs from run to run unless seeded.
  if (seed) {
    engine.random().setSeed(*seed);
  } else if (!*sim && screenshot.empty()) {
    engine.random().setSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }

  tr::registerGameScenes(engine);
  int scene = 0;
  if (*sandbox) scene = tr::sandboxSceneIndex();
  if (*effects) scene = tr::effectsSceneIndex();
  engine.loadScene(scene);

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
    const bool saved = savedAll();
    std::cout << tr::headlessSummary(engine, result, autoplay.get()) << std::endl;
    if (!saved) return finish(1);
    if (autoplay && !autoplay->error().empty()) {
      std::cerr << "throwrun: " << autoplay->error() << "\n";
      return finish(1);
    }
    if (autoplay && !autoplay->done()) {
      std::cerr << "throwrun: the run ended after " << result.frames << " frames, before "
                << levels << " levels were played\n";
      return finish(1);
    }
    return finish(0);
  }

  tr::WindowOptions window;
  window.frames = frames.value_or(screenshot.empty() ? 0 : 1);
  window.screenshot = screenshot;
  if (*sandbox) window.title = "Throwrun sandbox";
  if (*effects) window.title = "Throwrun effects";
  if (!*sim) engine.log().setEcho(screenshot.empty());
  // The trace's level lines, as in sim.
  tr::LevelObserver observer;
  window.afterFrame = [&observer](tr::Engine& e) { observer.afterFrame(e); };
  std::unique_ptr<tr::Autoplayer> autoplay;
  if (*play && autoplayWindow) {
    // The autoplayer writes the level lines itself. Its input for the next frame goes in right
    // after this one, as in a headless run; once it has played its levels the game just runs on.
    tr::AutoplayOptions options;
    options.levels = INT_MAX;
    options.seed = seed.value_or(0);
    autoplay = std::make_unique<tr::Autoplayer>(options, &std::cout);
    autoplay->beforeFrame(engine);
    window.afterFrame = [&autoplay](tr::Engine& e) {
      autoplay->afterFrame(e);
      autoplay->beforeFrame(e);
    };
  }
  int code = tr::runWindow(engine, window);
  if (autoplay && !autoplay->error().empty()) std::cerr << "throwrun: " << autoplay->error() << "\n";
  if (!savedAll() && code == 0) code = 1;
  return finish(code);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "throwrun: %s\n", e.what());
    return 1;
  }
}
