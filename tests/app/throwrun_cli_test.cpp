#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

// Runs the built executable, as a player or a script would.
namespace tr::test {
namespace {

namespace fs = std::filesystem;

struct Cli : ::testing::Test {
  tr::test::TempDir tmp{"tr_cli"};
  fs::path dir = tmp.path();
  void SetUp() override {
    // No display and no sound card, as in CI.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  // `env`: a command prefix such as "A=1 B=2" or "env -u A".
  int run(const std::string& args, const std::string& env = "") {
    // A run without --data-dir stores under XDG_DATA_HOME, and every run keeps made assets under
    // XDG_CACHE_HOME: this test's folders, never the home's.
    std::string cmd = "XDG_DATA_HOME='" + (dir / "xdg").string() + "' XDG_CACHE_HOME='" +
                      (dir / "cache").string() + "' " + env + " '" + THROWRUN_EXE + "' " + args +
                      " > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() +
                      "'";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(Cli, SimRunsHeadlessAndWritesTheTrace) {
  fs::path trace = dir / "trace.jsonl";
  ASSERT_EQ(run("sim --frames 10 --seed 3 --data-dir '" + (dir / "data").string() + "' --trace '" +
                trace.string() + "'"),
            0)
      << read("err.txt");
  std::vector<nlohmann::json> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["ev"], "scene_load");
  EXPECT_EQ(lines[0]["index"], 0);
  bool logged = false;
  for (auto& l : lines) {
    EXPECT_LE(l["frame"].get<int>(), 10);
    if (l["ev"] == "log") logged = true;
  }
  EXPECT_TRUE(logged);
  // One summary line, with the frames run and the simulated time at 1/60 s a frame.
  std::string out = read("out.txt");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("10 frames, 0.17 s simulated"), std::string::npos) << out;
}

TEST_F(Cli, SameSeedGivesTheSameTrace) {
  auto traceOf = [&](const std::string& name) {
    fs::path t = dir / name;
    EXPECT_EQ(run("sim --frames 30 --seed 9 --data-dir '" + (dir / name).string() +
                  ".d' --trace '" + t.string() + "'"),
              0);
    return read(name);
  };
  EXPECT_EQ(traceOf("a.jsonl"), traceOf("b.jsonl"));
}

// A mistyped command or option is a usage error that names the nearest one; --version takes
// nothing else.
TEST_F(Cli, MistypedWordsSuggestTheNearestAndVersionStandsAlone) {
  struct Case {
    const char* args;
    const char* says;  // "" for no suggestion
  };
  for (const Case& c : {Case{"simm", "simm: did you mean `sim`?"},
                        Case{"sandbxo --frames 2", "sandbxo: did you mean `sandbox`?"},
                        Case{"sim --seeed 3", "--seeed: did you mean `--seed`?"},
                        Case{"sim --levles=2", "--levles: did you mean `--levels`?"},
                        Case{"--fulscreen", "--fulscreen: did you mean `--fullscreen`?"},
                        Case{"effects --effct Pinch", "--effct: did you mean `--effect`?"},
                        Case{"settings lst", "did you mean `list`?"}, Case{"xyzzy", ""},
                        Case{"sim --autoplay", ""},  // play's, not a typo of sim's
                        Case{"--version extra", "--version takes nothing else"},
                        Case{"sim --version", "--version takes nothing else"}}) {
    EXPECT_EQ(run(c.args), 2) << c.args;
    const std::string err = read("err.txt");
    if (*c.says) EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
    else EXPECT_EQ(err.find("did you mean"), std::string::npos) << c.args << ": " << err;
    EXPECT_EQ(read("out.txt"), "") << c.args;
  }
}

TEST_F(Cli, UsageErrorsExitWithTwoAndAMessage) {
  // One rule for numbers: plain decimal in range, nothing around it, never clamped.
  for (const char* args : {"--no-such-flag",
                           "sim --frames 0",
                           "sim --frames ten",
                           "sim --levels 0",
                           "dance",
                           "sim --seed 18446744073709551616",
                           "sim --seed 100000000000000000000000",
                           "sim --seed -1",
                           "sim --seed 0x10",
                           "sim --levels ' 3'",
                           "sim --levels '3 '",
                           "sim --levels +3",
                           "sim --levels 0x10",
                           "sim --levels 3.0",
                           "sim --skill nan",
                           "sim --skill inf",
                           "sim --skill 1e-1",
                           "sim --skill -0.5",
                           "sim --skill ''",
                           "play --window 10x10",
                           "play --window big",
                           "play --window 800x",
                           "sim --window 600x800",
                           "play --fullscreen --windowed",
                           "settings --seed 3 list",
                           "sim --autoplay"}) {
    EXPECT_EQ(run(std::string(args) + " --data-dir '" + (dir / "data").string() + "'"), 2) << args;
    EXPECT_FALSE(read("err.txt").empty()) << args;
    EXPECT_EQ(read("out.txt"), "") << args;
  }
  EXPECT_EQ(run("sim --frames 1 --seed 18446744073709551615 --data-dir '" +
                (dir / "data").string() + "'"),
            0)
      << read("err.txt");
  // An empty --data-dir names no folder; it must not fall back on the player's save.
  for (const char* args :
       {"sim --frames 1", "play --frames 1", "settings list", "settings set Coins 5"}) {
    EXPECT_EQ(run(std::string(args) + " --data-dir ''"), 2) << args;
    EXPECT_NE(read("err.txt").find("--data-dir: must name a folder"), std::string::npos) << args;
  }
  EXPECT_FALSE(fs::exists(dir / "xdg"));
  fs::path blocked = dir / "file";
  std::ofstream(blocked) << "x";
  EXPECT_EQ(run("sim --frames 1 --trace '" + (blocked / "t.jsonl").string() + "'"), 1);
  EXPECT_NE(read("err.txt").find("cannot write the trace"), std::string::npos);
  // A trace that fails on the way is an error too.
  EXPECT_EQ(run("sim --frames 30 --data-dir '" + (dir / "data").string() + "' --trace /dev/full"),
            1);
  EXPECT_NE(read("err.txt").find("could not write the trace file /dev/full"), std::string::npos)
      << read("err.txt");
}

// Windowed runs under LeakSanitizer (see WindowedRunStartsAndQuitsCleanlyWithoutDisplayOrSoundCard).
const char* const kNoLeakCheck = "LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0\"";

size_t occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// What goes wrong with the data folder reaches the player once, in every mode, and a run that
// could not save what it played fails.
// A window run builds its first scene on a worker while the window opens: it still plays the
// frames sim plays (the same trace but for what the window says to the log), and draws the
// same picture run after run.
TEST_F(Cli, AWindowRunPlaysWhatSimPlaysAndTheSamePictureEachTime) {
  ASSERT_EQ(run("sim --frames 30 --seed 9 --trace '" + (dir / "sim.jsonl").string() + "'"), 0)
      << read("err.txt");
  std::vector<std::string> played;
  for (const char* name : {"a", "b"}) {
    const std::string args = " --seed 9 --screenshot '" + (dir / name).string() + ".png'";
    ASSERT_EQ(
        run("play --frames 30 --trace '" + (dir / name).string() + ".jsonl'" + args, kNoLeakCheck),
        0)
        << read("err.txt");
    std::string trace;
    std::istringstream in(read(std::string(name) + ".jsonl"));
    for (std::string line; std::getline(in, line);)
      if (line.find("\"text\":\"Software rasteriser") == std::string::npos &&
          line.find("multisampling here") == std::string::npos)
        trace += line + "\n";
    EXPECT_EQ(trace, read("sim.jsonl")) << name;
    played.push_back(read(std::string(name) + ".png"));
  }
  EXPECT_GT(played[0].size(), 1000u);
  EXPECT_TRUE(played[0] == played[1]) << "the pictures differ";
  // The picture is written while the window closes; a file that cannot be written still fails
  // the run, and says so.
  EXPECT_EQ(
      run("play --frames 1 --screenshot '" + (dir / "none" / "x.png").string() + "'", kNoLeakCheck),
      1);
  EXPECT_NE(read("err.txt").find("could not save the screenshot"), std::string::npos)
      << read("err.txt");
}

TEST_F(Cli, DataFolderTroubleIsToldOnceAndFailsTheRunThatCannotSave) {
  const fs::path data = dir / "data";
  const std::string dataArg = " --data-dir '" + data.string() + "'";
  ASSERT_EQ(run("settings set Coins 300" + dataArg), 0) << read("err.txt");
  ASSERT_EQ(run("settings set Coins 400" + dataArg), 0) << read("err.txt");
  const std::string modes[] = {
      "sim --frames 3", "play --frames 3 --screenshot '" + (dir / "shot.png").string() + "'"};
  for (const std::string& mode : modes) {
    SCOPED_TRACE(mode);
    std::ofstream(data / "settings.dat", std::ios::trunc) << "throwrun-settings 1\nCoins=9";
    EXPECT_EQ(run(mode + dataArg, mode.starts_with("play") ? kNoLeakCheck : ""), 0)
        << read("err.txt");
    EXPECT_EQ(occurrences(read("err.txt"), "is damaged"), 1u) << read("err.txt");
    EXPECT_EQ(occurrences(read("err.txt"), "last good copy"), 1u) << read("err.txt");
  }
  // The backup was as new as the file: the damage lost no save.
  ASSERT_EQ(run("settings get Coins" + dataArg), 0);
  EXPECT_EQ(read("out.txt"), "400\n");

  // Saving fails (a full folder where the backup goes): told once, and the run fails.
  fs::remove(data / "settings.dat.bak");
  fs::create_directories(data / "settings.dat.bak" / "x");
  EXPECT_EQ(run("sim --levels 1 --seed 2" + dataArg), 1);
  EXPECT_EQ(occurrences(read("err.txt"), "could not save"), 1u) << read("err.txt");
  EXPECT_NE(read("err.txt").find("the progress of this run could not be saved"), std::string::npos);
  fs::remove_all(data / "settings.dat.bak");

  // A FIFO at the file's name neither blocks the game nor the reader.
  fs::remove(data / "settings.dat");
  ASSERT_EQ(::mkfifo((data / "settings.dat").c_str(), 0600), 0);
  EXPECT_EQ(run("sim --frames 3" + dataArg, "timeout 60"), 1);
  EXPECT_EQ(occurrences(read("err.txt"), "not a regular file"), 1u) << read("err.txt");
  EXPECT_NE(read("err.txt").find("kept in memory only"), std::string::npos) << read("err.txt");
  EXPECT_EQ(run("settings list" + dataArg, "timeout 60"), 1);
  EXPECT_NE(read("err.txt").find("not a regular file"), std::string::npos) << read("err.txt");

  // A folder that cannot be made stops sim and play before they start, leaving nothing behind.
  std::string deep = (dir / "deep").string();
  while (deep.size() < 5000) deep += "/abcdefghijklmnopqrstuvwxyz";
  for (const std::string& bad : {(dir / "out.txt" / "data").string(), deep}) {
    for (const std::string& mode : modes) {
      EXPECT_EQ(
          run(mode + " --data-dir '" + bad + "'", mode.starts_with("play") ? kNoLeakCheck : ""), 1)
          << mode;
      EXPECT_NE(read("err.txt").find("cannot use the data folder"), std::string::npos);
    }
  }
  EXPECT_FALSE(fs::exists(dir / "deep"));
}

// A folder the game may read but not write: the stored progress is played on in memory, the
// player is told at the start, and the run fails at its end.
TEST_F(Cli, AFolderThatCannotBeWrittenKeepsProgressInMemoryAndFailsTheRun) {
  const fs::path data = dir / "data";
  ASSERT_EQ(run("settings set Coins 250 --data-dir '" + data.string() + "'"), 0);
  std::string as;
  if (::getuid() == 0) {
    // Root writes anywhere: run the game as an unprivileged user instead.
    if (std::system("command -v setpriv > /dev/null") != 0) GTEST_SKIP() << "no setpriv";
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(data, fs::perms(0755));
    fs::permissions(data / "settings.dat", fs::perms(0644));
  } else {
    fs::permissions(data, fs::perms(0555));
  }
  const std::string before = read("data/settings.dat");
  EXPECT_EQ(run("sim --levels 1 --seed 3 --data-dir '" + data.string() + "'", as), 1);
  const std::string err = read("err.txt");
  fs::permissions(data, fs::perms(0700));
  EXPECT_EQ(occurrences(err, "cannot write to " + data.string()), 1u) << err;
  EXPECT_EQ(occurrences(err, "kept in memory only"), 1u) << err;
  EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
  // It played on from the stored balance.
  std::smatch m;
  const std::string out = read("out.txt");
  ASSERT_TRUE(std::regex_search(out, m, std::regex("credited ([0-9]+), balance ([0-9]+)"))) << out;
  EXPECT_EQ(std::stoi(m[2]), 250 + std::stoi(m[1])) << out;
  EXPECT_EQ(read("data/settings.dat"), before);
}

TEST_F(Cli, SettingsReadingCreatesNothingAndSetKnowsTheKeys) {
  const fs::path data = dir / "fresh" / "throwrun";
  const std::string dataArg = " --data-dir '" + data.string() + "'";
  EXPECT_EQ(run("settings list" + dataArg), 0);
  EXPECT_EQ(read("out.txt"), "");
  EXPECT_EQ(run("settings get Coins" + dataArg), 0);
  EXPECT_EQ(read("out.txt"), "100\n");
  EXPECT_NE(read("err.txt").find("default"), std::string::npos) << read("err.txt");
  EXPECT_FALSE(fs::exists(dir / "fresh"));

  EXPECT_EQ(run("settings set Cions 500" + dataArg), 2);
  EXPECT_NE(read("err.txt").find("\"Coins\""), std::string::npos) << read("err.txt");
  EXPECT_NE(read("err.txt").find("--new-key"), std::string::npos) << read("err.txt");
  EXPECT_FALSE(fs::exists(dir / "fresh"));
  for (const char* bad : {"' 5'", "+5", "0x10", "5.0", "99999999999"})
    EXPECT_EQ(run(std::string("settings set Coins ") + bad + dataArg), 2) << bad;
  EXPECT_EQ(run("settings set --new-key Cions 500" + dataArg), 0) << read("err.txt");
  EXPECT_EQ(run("settings set Coins -5" + dataArg), 2) << "a balance is never below 0";
  EXPECT_EQ(run("settings set Coins 5" + dataArg), 0) << read("err.txt");
  EXPECT_EQ(run("settings list" + dataArg), 0);
  EXPECT_EQ(read("out.txt"), "Cions=500\nCoins=5\n");
  // What comes before a command is the top level's: a tool's option there keeps settings off
  // no folder (they edit the player's, as without it).
  ASSERT_EQ(run("settings set Coins 7"), 0) << read("err.txt");
  for (const char* before : {"--autoplay", "--screenshot x.png"}) {
    EXPECT_EQ(run(std::string(before) + " settings get Coins"), 0) << before << read("err.txt");
    EXPECT_EQ(read("out.txt"), "7\n") << before;
  }
}

// A HOME that does not exist is never made: settings refuse with the reason, and a game plays
// with its progress in memory and no cache.
TEST_F(Cli, AMissingHomeIsNotMade) {
  const fs::path home = dir / "nobody" / "home";
  const std::string env = "env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME='" + home.string() + "'";
  EXPECT_EQ(run("settings set Coins 5", env), 1);
  EXPECT_NE(read("err.txt").find("the home folder " + home.string() + " does not exist"),
            std::string::npos)
      << read("err.txt");
  EXPECT_EQ(run("play --frames 2 --screenshot '" + (dir / "shot.png").string() + "' --data-dir '" +
                    (dir / "data").string() + "'",
                env + " " + kNoLeakCheck),
            0)
      << read("err.txt");
  EXPECT_FALSE(fs::exists(dir / "nobody"));
}

TEST_F(Cli, VersionAndEachCommandsHelpListItsOptions) {
  ASSERT_EQ(run("--version"), 0);
  EXPECT_EQ(read("out.txt"), std::string("throwrun ") + THROWRUN_VERSION + "\n");
  struct Case {
    const char* command;
    std::vector<std::string> listed, notListed;
  };
  const std::vector<std::string> shared = {"--data-dir", "--seed", "--trace", "--frames",
                                           "--verbose"};
  for (const Case& c :
       {Case{"play",
             {"--screenshot", "--fullscreen", "--windowed", "--window", "--autoplay"},
             {"--levels"}},
        Case{
            "sim", {"--levels", "--choice", "--skill"}, {"--fullscreen", "--window", "--autoplay"}},
        Case{
            "sandbox", {"--screenshot", "--fullscreen", "--window"}, {"--levels", "--autoplay"}}}) {
    ASSERT_EQ(run(std::string(c.command) + " --help"), 0) << c.command;
    std::string out = read("out.txt");
    std::vector<std::string> listed = c.listed;
    listed.insert(listed.end(), shared.begin(), shared.end());
    for (const std::string& o : listed)
      EXPECT_NE(out.find(o + " "), std::string::npos) << c.command << " " << o;
    for (const std::string& o : c.notListed)
      EXPECT_EQ(out.find(o + " "), std::string::npos) << c.command << " " << o;
  }
}

TEST_F(Cli, SimLeavesThePlayersSaveAloneUnlessGivenAFolder) {
  // The player's save where the game looks for it.
  const std::string env =
      "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
  fs::create_directories(dir / "xdg" / "throwrun");
  std::ofstream(dir / "xdg" / "throwrun" / "keep") << "x";
  ASSERT_EQ(run("sim --levels 2 --seed 3", env), 0) << read("err.txt");
  EXPECT_NE(read("err.txt").find("in memory"), std::string::npos) << read("err.txt");
  // An autoplayed picture of a later stage is a tool run too.
  ASSERT_EQ(run("play --autoplay --frames 30 --screenshot '" + (dir / "shot.png").string() + "'",
                env + " " + kNoLeakCheck),
            0)
      << read("err.txt");
  EXPECT_NE(read("err.txt").find("in memory"), std::string::npos) << read("err.txt");
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir))
    files.push_back(e.path().filename().string());
  EXPECT_EQ(std::count(files.begin(), files.end(), "settings.dat"), 0);
  EXPECT_FALSE(fs::exists(dir / "home"));
  // Given a folder, it plays on that save and keeps it.
  ASSERT_EQ(run("sim --levels 2 --seed 3 --data-dir '" + (dir / "data").string() + "'", env), 0);
  EXPECT_TRUE(fs::exists(dir / "data" / "settings.dat"));
  EXPECT_EQ(read("err.txt").find("in memory"), std::string::npos) << read("err.txt");
}

TEST_F(Cli, WindowedRunWithoutADisplayRefusesInOneLine) {
  for (const char* env : {"", "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY",
                          "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:97"}) {
    EXPECT_EQ(run("play --data-dir '" + (dir / "data").string() + "' --trace '" +
                      (dir / "trace.jsonl").string() + "'",
                  env),
              1)
        << env;
    // Said before anything is made.
    EXPECT_FALSE(fs::exists(dir / "data")) << env;
    EXPECT_FALSE(fs::exists(dir / "trace.jsonl")) << env;
    std::string err = read("err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << env << ": " << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << env << ": " << err;
    EXPECT_NE(err.find("--screenshot"), std::string::npos) << err;
  }
}

// The window, GL and sound libraries come with the window module, which only the commands that
// open a window load: a program without its module still runs the headless ones, and a window
// command then says in one line what is missing.
TEST_F(Cli, OnlyWindowCommandsLoadTheWindowModule) {
  auto runWith = [&](const std::string& exe, const std::string& args, const std::string& env) {
    std::string cmd = "XDG_CACHE_HOME='" + (dir / "cache").string() + "' " + env + " '" + exe +
                      "' " + args + " > '" + (dir / "out.txt").string() + "' 2> '" +
                      (dir / "err.txt").string() + "'";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(runWith(THROWRUN_EXE, "sim --frames 1", "LD_DEBUG=libs"), 0) << read("err.txt");
  const std::string loaded = read("err.txt");
  EXPECT_NE(loaded.find("libBulletDynamics"), std::string::npos) << "LD_DEBUG told nothing";
  for (const char* library : {"libSDL2", "libepoxy", "libopenal", "libfreetype", "libX11"})
    EXPECT_EQ(loaded.find(library), std::string::npos) << "sim loaded " << library;

  const fs::path alone = dir / "bin" / "throwrun";
  fs::create_directories(alone.parent_path());
  fs::copy_file(THROWRUN_EXE, alone);
  EXPECT_EQ(runWith(alone.string(), "sim --frames 1", ""), 0) << read("err.txt");
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  for (std::string args : {"play --frames 1 --screenshot x.png", "play"}) {
    args += data;
    EXPECT_EQ(runWith(alone.string(), args, "THROWRUN_HIDDEN_WINDOW=1"), 1) << args;
    const std::string err = read("err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
    EXPECT_NE(err.find("throwrun-window.so is missing"), std::string::npos) << args << ": " << err;
  }
}

TEST_F(Cli, WindowedRunStartsAndQuitsCleanlyWithoutDisplayOrSoundCard) {
  // Mesa unloads its driver modules when SDL quits, so LeakSanitizer sees their few exit-time
  // allocations with no module name to suppress them by: the leak check of this one run is off
  // (under sanitizers only; the other tests keep it). The window loop runs on SDL's offscreen
  // driver by the tests' own opt-in.
  const std::string env =
      "THROWRUN_HIDDEN_WINDOW=1 LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0\"";
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  // (The offscreen driver's screen is 1024 x 768: a remembered size taller than that would be
  // fitted to it.)
  ASSERT_EQ(run("play --frames 5 --window 600x700" + data, env), 0) << read("err.txt");
  // A quiet terminal: the one line that says sound is off when there is no sound card, none of
  // the sound libraries' own and none of the debug log's.
  std::string err = read("err.txt");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'),
            err.find("Sound is off") == std::string::npos ? 0 : 1)
      << err;
  // Without OpenAL's null back-end it tries the machine's sound devices: still that one line at most.
  ASSERT_EQ(run("play --frames 2" + data, "env -u ALSOFT_DRIVERS " + env), 0) << read("err.txt");
  err = read("err.txt");
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The window's size is remembered for the next start; a run's own size wins over it.
  ASSERT_EQ(run("settings list" + data), 0);
  EXPECT_NE(read("out.txt").find("Window Width=600"), std::string::npos) << read("out.txt");
  EXPECT_NE(read("out.txt").find("Window Height=700"), std::string::npos) << read("out.txt");
  ASSERT_EQ(run("play --frames 2" + data, env), 0) << read("err.txt");
  ASSERT_EQ(run("settings list" + data), 0);
  EXPECT_NE(read("out.txt").find("Window Width=600"), std::string::npos) << read("out.txt");
  // --verbose brings the debug log back.
  ASSERT_EQ(run("play --frames 2 --verbose" + data, env), 0);
  EXPECT_NE(read("err.txt").find("Called"), std::string::npos) << read("err.txt");
}

// The trace without what a window says of itself (its renderer, its size, its pacing).
std::string gameLines(const std::string& trace) {
  std::string kept;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.find("\"ev\":\"log\"") == std::string::npos &&
        line.find("\"key\":\"Window ") == std::string::npos)
      kept += line + "\n";
  return kept;
}

// A window run in real time, the autoplayer at the pointer, recorded: its replay plays the same
// trace headless and offscreen without the autoplayer, and a file that is no replay of this
// build is refused with a reason.
TEST_F(Cli, ARecordedWindowRunPlaysAgainHeadless) {
  const std::string env = std::string("THROWRUN_HIDDEN_WINDOW=1 ") + kNoLeakCheck;
  const std::string replay = (dir / "run.trr").string();
  ASSERT_EQ(run("play --autoplay --seed 4 --frames 260 --window 270x480 --record '" + replay +
                    "' --data-dir '" + (dir / "data").string() + "' --trace '" +
                    (dir / "window.jsonl").string() + "'",
                env),
            0)
      << read("err.txt");
  const std::string played = gameLines(read("window.jsonl"));
  ASSERT_NE(played.find("\"ev\":\"sound\""), std::string::npos) << played;
  ASSERT_EQ(run("sim --replay '" + replay + "' --trace '" + (dir / "sim.jsonl").string() + "'"), 0)
      << read("err.txt");
  EXPECT_EQ(gameLines(read("sim.jsonl")), played);
  EXPECT_NE(read("out.txt").find("replayed 260 of 260 ticks"), std::string::npos)
      << read("out.txt");
  // The last recorded tick drawn offscreen, the same picture as the run that stops there.
  ASSERT_EQ(
      run("sim --replay '" + replay + "' --frames 260 --screenshot '" +
              (dir / "replayed.png").string() + "' --trace '" + (dir / "shot.jsonl").string() + "'",
          kNoLeakCheck),
      0)
      << read("err.txt");
  EXPECT_EQ(gameLines(read("shot.jsonl")), played);
  EXPECT_GT(fs::file_size(dir / "replayed.png"), 1000u);
  // In a real-time window too, here for its first 90 ticks (the player's own input is not taken).
  ASSERT_EQ(run("play --replay '" + replay + "' --frames 90 --trace '" +
                    (dir / "watched.jsonl").string() + "'",
                env),
            0)
      << read("err.txt");
  std::string firstTicks;
  std::istringstream lines(played);
  for (std::string line; std::getline(lines, line);)
    if (nlohmann::json::parse(line)["frame"].get<int>() <= 90) firstTicks += line + "\n";
  EXPECT_EQ(gameLines(read("watched.jsonl")), firstTicks);

  std::string bytes = read("run.trr");
  std::ofstream(dir / "cut.trr", std::ios::binary) << bytes.substr(0, bytes.size() - 9);
  std::ofstream(dir / "text.trr") << "not a replay\n";
  for (const auto& [file, says] : {std::pair{"cut.trr", "cut short or damaged"},
                                   std::pair{"text.trr", "not a Throwrun replay"}}) {
    for (const char* cmd : {"sim", "play"}) {
      EXPECT_EQ(run(std::string(cmd) + " --replay '" + (dir / file).string() + "'", env), 2)
          << cmd << " " << file;
      EXPECT_NE(read("err.txt").find(says), std::string::npos) << read("err.txt");
    }
  }
  EXPECT_EQ(run("sim --replay '" + replay + "' --levels 2"), 2);
  EXPECT_EQ(run("play --replay '" + replay + "' --record '" + replay + "'"), 2);
}

TEST_F(Cli, EffectsListsEveryEffectAndRefusesBadOptions) {
  ASSERT_EQ(run("effects --list"), 0) << read("err.txt");
  const std::string out = read("out.txt");
  EXPECT_NE(out.find("BreakingGlassFull_Custom  (Breaking glass, full)"), std::string::npos) << out;
  EXPECT_NE(out.find("  WaveDirection  direction, default UP"), std::string::npos) << out;
  for (const char* args :
       {"effects --effect Nope --frames 1 --screenshot x.png",
        "effects --effect Pinch --set Size=wide --frames 1 --screenshot x.png"}) {
    EXPECT_EQ(run(args), 2) << args;
    EXPECT_NE(read("err.txt").find("throwrun effects: "), std::string::npos) << read("err.txt");
  }
}

// Tools that only read make no data folder and take no lock: they run beside a game that holds
// the player's folder.
TEST_F(Cli, ReadingToolsTouchNoDataFolder) {
  const fs::path script = dir / "drive.txt";
  std::ofstream(script) << "5 pad FORWARD down\n";
  const std::string tools[] = {"effects --list", "sandbox --script '" + script.string() + "'"};
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(run(tool), 0) << read("err.txt");
    EXPECT_FALSE(fs::exists(dir / "xdg")) << "the data folder was made";
  }
  const fs::path data = dir / "xdg" / "throwrun";
  fs::create_directories(data);
  const int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // as a running game holds it
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(run(tool), 0) << read("err.txt");
  }
  ::close(fd);
  EXPECT_TRUE(fs::is_empty(data));
}

TEST_F(Cli, EffectsRendersOneEffectLargeOffscreen) {
  const fs::path png = dir / "pinch.png";
  ASSERT_EQ(
      run("effects --effect Pinch_Custom --set Size=1.2 --set Fade=1 --frames 2 --screenshot '" +
              png.string() + "'",
          "LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0\""),
      0)
      << read("err.txt");
  EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
}  // namespace tr::test
