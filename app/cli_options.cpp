/*
 * Binds command-line options to the fields of the shared CommandLine, so parsing alone fills it
 * in. The groups nest: the window options take in the run options, which take in --data-dir.
 * Values are checked while parsing, where a check returns an empty string to accept and a message
 * to refuse. The replay group looks up --seed and --data-dir by name, so it must come after the
 * group that adds them.
 */
#include "app/cli_options.h"

#include <cstdint>

#include "app/cli_numbers.h"
#include "app/headless_runner.h"
#include "app/window_runner.h"
#include "platform/core/data_folder.h"

namespace tr::cli {

void addDataDirOption(CLI::App& cmd, std::string& dataDir, DataDefault fallback) {
  // An empty --data-dir would silently mean the default folder (the player's save) or none.
  const CLI::Validator aFolder(
      [](std::string& path) {
        return path.empty() ? std::string("must name a folder") : std::string();
      },
      "", "folder");
  // Both branches bind the same string and differ in their help text alone. default_str changes
  // only what the help shows and stores nothing in dataDir, so acting on the fallback is left to
  // the caller.
  if (fallback == DataDefault::InMemory)
    cmd.add_option("--data-dir", dataDir,
                   "Load and store progress in this folder (default: in memory only)")
        ->check(aFolder);
  else
    cmd.add_option("--data-dir", dataDir, "Where stored settings live")
        ->default_str(defaultDataFolder().string())
        ->check(aFolder);
}

void addRunOptions(CLI::App& cmd, CommandLine& line, DataDefault fallback) {
  addDataDirOption(cmd, line.dataDir, fallback);
  // Has no folder check, unlike --data-dir, because an empty value is allowed here and means that
  // nothing is kept.
  cmd.add_option(
         "--cache-dir", line.cacheDir,
         "Where made sounds, textures and shader programs are kept between runs ('': nowhere)")
      ->default_str(defaultCacheFolder().string());
  cmd.add_option("--seed", line.seed, "Seed of the shared random generator")
      ->check(wholeNumberOption<uint64_t>(0, UINT64_MAX));
  cmd.add_option("--trace", line.tracePath, "Write the event trace (JSON lines) to this file");
  cmd.add_option("--frames", line.frames, "How many frames to run (sim: default 600)")
      ->check(wholeNumberOption(1, kMaxRunFrames));
  cmd.add_flag("--verbose", line.verbose, "Echo the debug log to standard error");
}

void addWindowOptions(CLI::App& cmd, CommandLine& line) {
  addRunOptions(cmd, line, DataDefault::PlayersFolder);
  cmd.add_option("--screenshot", line.screenshot,
                 "Render offscreen, save a PNG after --frames frames, exit");
  auto* full =
      cmd.add_flag("--fullscreen", line.fullscreen, "Start fullscreen (F11 toggles; remembered)");
  auto* win = cmd.add_flag("--windowed", line.windowed, "Start in a window (remembered)");
  // CLI11 records the exclusion on both flags, so their order on the command line does not matter.
  full->excludes(win);
  cmd.add_option("--window", line.windowSize, "Window size in points, WIDTHxHEIGHT (remembered)")
      ->check([](const std::string& v) {
        return parseWindowSize(v) ? std::string()
                                  : "WIDTHxHEIGHT, each side " + std::to_string(kMinWindowSide) +
                                        " to " + std::to_string(kMaxWindowSide);
      });
}

void addReplayOption(CLI::App& cmd, CommandLine& line) {
  cmd.add_option("--replay", line.replayPath,
                 "Play this replay file (as `throwrun play` records them)")
      ->check(CLI::ExistingFile)
      ->excludes(cmd.get_option("--seed"))
      ->excludes(cmd.get_option("--data-dir"));
}

}  // namespace tr::cli
