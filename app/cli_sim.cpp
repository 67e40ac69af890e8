/*
 * Runs the game scene for tools. Once the game is open and the scene loaded, runSim takes one of
 * three routes: a recorded replay, headless frames with or without an autoplayer, or a rendered
 * run when a screenshot is asked for without a replay. The first two pass their code through
 * game.finish, while the third returns the window run's own result.
 */
#include <algorithm>
#include <climits>
#include <iostream>
#include <memory>

#include "app/autoplayer.h"
#include "app/cli_commands.h"
#include "app/cli_game.h"
#include "app/cli_numbers.h"
#include "app/cli_options.h"
#include "app/headless_runner.h"
#include "app/replay.h"
#include "app/start_phases.h"
#include "app/window_runner.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"

namespace tr::cli {

namespace {

// `throwrun sim --replay`: the recorded ticks headless, or up to --frames of them, the last one
// drawn offscreen with --screenshot.
int runSimReplay(Engine& engine, ReplayPlayer& replayer, std::optional<int> frames,
                 const std::string& screenshot) {
  const int recorded = static_cast<int>(replayer.replay().ticks);
  // --frames can shorten a replay but not stretch it: of 900 recorded ticks, --frames 1000 runs
  // 900 and --frames 300 runs 300.
  const int total = std::min(frames.value_or(recorded), recorded);
  // A screenshot leaves the last tick to runWindow below: of 300 ticks, 299 run headless and the
  // 300th is drawn.
  HeadlessResult result = runHeadless(engine, screenshot.empty() ? total : total - 1, &replayer);
  int code = 0;
  if (!screenshot.empty()) {
#if !THROWRUN_HAS_WINDOW
    std::cerr << "throwrun: this build has no renderer, so it cannot save screenshots\n";
    return kUsageError;
#else
    WindowOptions window;
    window.frames = 1;
    window.screenshot = screenshot;
    // The picture takes the screen size stored in the replay, not the caller's window defaults.
    window.size = glm::ivec2(replayer.replay().screen);
    window.remember = false;
    window.driver = &replayer;
    window.replaying = true;
    code = runWindow(engine, window);
    // The frame drawn by runWindow is not in the headless count, so it is added before the summary
    // is printed.
    ++result.frames;
#endif
  }
  std::cout << headlessSummary(engine, result, &replayer) << std::endl;
  return code;
}

// With --levels the autoplayer plays until they are done (each level has its own time bound);
// --frames then only caps the run.
int runSimHeadless(GameRun& game, const CommandLine& line, const SimOptions& own) {
  Engine& engine = game.engine();
  std::unique_ptr<Autoplayer> autoplay;
  if (own.levels > 0) {
    AutoplayOptions options;
    options.levels = own.levels;
    options.seed = line.seed.value_or(0);
    options.choice = own.choice == "reward"     ? FinishChoice::Reward
                     : own.choice == "nothanks" ? FinishChoice::NoThanks
                                                : FinishChoice::Mixed;
    options.skill = own.skill;
    autoplay = std::make_unique<Autoplayer>(options, &std::cout);
  }
  // Without --frames an autoplayer gets INT_MAX, which leaves it to the driver to end the run;
  // plain frames stop at 600.
  HeadlessResult result =
      runHeadless(engine, line.frames.value_or(autoplay ? INT_MAX : 600), autoplay.get());
  start_phases::mark("frames run");
  // Asked before the summary and the exits below, since the exit code depends on it. A stop signal
  // is answered first, then a failed save, then an autoplayer's error, then too few levels played.
  const bool saved = game.savedAll();
  std::cout << headlessSummary(engine, result, autoplay.get()) << std::endl;
  if (result.stoppedBy)
    return game.finish(stoppedBy(result.stoppedBy, saved && engine.settings().persistent()));
  if (!saved) return game.finish(1);
  if (autoplay && !autoplay->error().empty()) {
    std::cerr << "throwrun: " << autoplay->error() << "\n";
    return game.finish(1);
  }
  if (autoplay && !autoplay->done()) {
    std::cerr << "throwrun: the run ended after " << result.frames << " frames, before "
              << own.levels << " levels were played\n";
    return game.finish(1);
  }
  return game.finish(0);
}

}  // namespace

void addSimOptions(CLI::App& cmd, CommandLine& line, SimOptions& own) {
  addRunOptions(cmd, line, DataDefault::InMemory);
  addReplayOption(cmd, line);
  // addRunOptions brings no --screenshot, so this command adds its own.
  cmd.add_option("--screenshot", line.screenshot,
                 "Render the run offscreen instead, save a PNG after --frames frames");
  cmd.add_option("--levels", own.levels, "Autoplay this many levels")
      ->check(wholeNumberOption(1, 1'000'000));
  cmd.add_option("--choice", own.choice,
                 "Finish button the autoplayer presses: reward, nothanks or mixed")
      ->check(CLI::IsMember({"reward", "nothanks", "mixed"}));
  cmd.add_option("--skill", own.skill,
                 "How well the autoplayer steers, 0 to 1 (default: drawn per level)")
      ->check(decimalOption(0.0, 1.0));
  // Comes last because get_option throws for a name that has not been added yet.
  for (const char* excluded : {"--levels", "--choice", "--skill"})
    cmd.get_option("--replay")->excludes(cmd.get_option(excluded));
}

int runSim(const CommandLine& line, const SimOptions& own, const WindowDefaults& window) {
  GameRun game(line, {.tool = true, .name = "sim", .replayLevelLines = true});
  if (int code = game.open()) return code;
  game.loadScene(&GameScenes::game);
  // The replay is tested first because its route handles --screenshot itself; the check below
  // would otherwise send it to the plain rendered run.
  if (ReplayPlayer* replayer = game.replayer())
    return game.finish(runSimReplay(game.engine(), *replayer, line.frames, line.screenshot));
  if (line.screenshot.empty()) return runSimHeadless(game, line, own);
  return game.runInWindow(window);
}

}  // namespace tr::cli
