#include <algorithm>
#include <iostream>
#include <vector>

#include "app/cli_commands.h"
#include "app/cli_game.h"
#include "app/cli_numbers.h"
#include "app/cli_options.h"
#include "app/headless_runner.h"
#include "app/sandbox_script.h"
#include "app/window_runner.h"
#include "platform/core/engine.h"

namespace tr::cli {

namespace {

// `throwrun sandbox --script`: headless frames, and the last one drawn offscreen for a screenshot.
int runSandboxScript(Engine& engine, const CommandLine& line, const SandboxOptions& own,
                     const WindowDefaults& defaults) {
  std::vector<ScriptEvent> events;
  std::string error;
  if (!readSandboxScript(own.script, events, error)) {
    std::cerr << "throwrun: " << own.script << ": " << error << "\n";
    return kUsageError;
  }
  // By default the drive lasts one second past the script's last event (within the frames a run
  // may take).
  const int total = line.frames.value_or(
      std::min((events.empty() ? 0 : events.back().frame) + 60, kMaxRunFrames));
  SandboxScriptDriver driver(std::move(events), own.telemetry);
  HeadlessResult result = runHeadless(engine, line.screenshot.empty() ? total : total - 1, &driver);
  int code = 0;
  if (!line.screenshot.empty() && driver.error().empty()) {
#if !THROWRUN_HAS_WINDOW
    (void)defaults;
    std::cerr << "throwrun: this build has no renderer, so it cannot save screenshots\n";
    code = kUsageError;
#else
    // The picture at the sandbox's own window size, whatever a window was last.
    WindowOptions window;
    window.frames = 1;
    window.screenshot = line.screenshot;
    window.size = defaults.startSize;
    window.remember = false;
    driver.beforeFrame(engine);
    window.afterFrame = [&driver](Engine& e) { driver.afterFrame(e); };
    code = runWindow(engine, window);
    ++result.frames;
#endif
  }
  std::cout << headlessSummary(engine, result, &driver) << std::endl;
  if (result.stoppedBy) return stoppedBy(result.stoppedBy);
  if (!driver.error().empty()) {
    std::cerr << "throwrun: " << own.script << ": " << driver.error() << "\n";
    return 1;
  }
  return code;
}

}  // namespace

void addSandboxOptions(CLI::App& cmd, CommandLine& line, SandboxOptions& own) {
  addWindowOptions(cmd, line);
  cmd.add_option("--script", own.script,
                 "Drive headless at 1/60 s a frame from this timeline of FRAME ACTION ARGS lines")
      ->check(CLI::ExistingFile);
  cmd.add_option("--telemetry", own.telemetry,
                 "With --script: a car event in the trace every N frames")
      ->check(wholeNumberOption(1, 100'000'000));
}

int runSandbox(const CommandLine& line, const SandboxOptions& own, const WindowDefaults& window) {
  // A scripted drive only reads: the data folder holds nothing it plays with.
  GameRun game(line, {.tool = !own.script.empty(), .name = {}, .replayLevelLines = false});
  if (int code = game.open()) return code;
  game.loadScene(&GameScenes::sandbox);
  if (!own.script.empty()) return runSandboxScript(game.engine(), line, own, window);
  return game.runInWindow(window);
}

}  // namespace tr::cli
