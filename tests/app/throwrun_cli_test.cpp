#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Runs the built executable, as a player or a script would.
namespace tr::test {
namespace {

namespace fs = std::filesystem;

struct Cli : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 (std::string("tr_cli_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // No display and no sound card, as in CI.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  // `env`: a command prefix such as "A=1 B=2" or "env -u A".
  int run(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " '" + THROWRUN_EXE + "' " + args + " > '" + (dir / "out.txt").string() +
                      "' 2> '" + (dir / "err.txt").string() + "'";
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
                trace.string() + "'"), 0) << read("err.txt");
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
    EXPECT_EQ(run("sim --frames 30 --seed 9 --data-dir '" + (dir / name).string() + ".d' --trace '" +
                  t.string() + "'"), 0);
    return read(name);
  };
  EXPECT_EQ(traceOf("a.jsonl"), traceOf("b.jsonl"));
}

TEST_F(Cli, UsageErrorsExitWithTwoAndAMessage) {
  for (const char* args : {"--no-such-flag", "sim --frames 0", "sim --frames ten", "sim --levels 0", "dance",
                           "play --window 10x10", "play --window big", "play --window 800x", "sim --window 600x800",
                           "play --fullscreen --windowed", "settings --seed 3 list", "sim --autoplay"}) {
    EXPECT_EQ(run(args), 2) << args;
    EXPECT_FALSE(read("err.txt").empty()) << args;
  }
  fs::path blocked = dir / "file";
  std::ofstream(blocked) << "x";
  EXPECT_EQ(run("sim --frames 1 --trace '" + (blocked / "t.jsonl").string() + "'"), 1);
  EXPECT_NE(read("err.txt").find("cannot write the trace"), std::string::npos);
}

TEST_F(Cli, VersionAndEachCommandsHelpListItsOptions) {
  ASSERT_EQ(run("--version"), 0);
  EXPECT_EQ(read("out.txt"), std::string("throwrun ") + THROWRUN_VERSION + "\n");
  struct Case {
    const char* command;
    std::vector<std::string> listed, notListed;
  };
  const std::vector<std::string> shared = {"--data-dir", "--seed", "--trace", "--frames", "--verbose"};
  for (const Case& c : {Case{"play", {"--screenshot", "--fullscreen", "--windowed", "--window", "--autoplay"}, {"--levels"}},
                        Case{"sim", {"--levels", "--choice", "--skill"}, {"--fullscreen", "--window", "--autoplay"}},
                        Case{"sandbox", {"--screenshot", "--fullscreen", "--window"}, {"--levels", "--autoplay"}}}) {
    ASSERT_EQ(run(std::string(c.command) + " --help"), 0) << c.command;
    std::string out = read("out.txt");
    std::vector<std::string> listed = c.listed;
    listed.insert(listed.end(), shared.begin(), shared.end());
    for (const std::string& o : listed) EXPECT_NE(out.find(o + " "), std::string::npos) << c.command << " " << o;
    for (const std::string& o : c.notListed) EXPECT_EQ(out.find(o + " "), std::string::npos) << c.command << " " << o;
  }
}

TEST_F(Cli, SimLeavesThePlayersSaveAloneUnlessGivenAFolder) {
  // The player's save where the game looks for it.
  const std::string env = "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
  fs::create_directories(dir / "xdg" / "throwrun");
  std::ofstream(dir / "xdg" / "throwrun" / "keep") << "x";
  ASSERT_EQ(run("sim --levels 2 --seed 3", env), 0) << read("err.txt");
  EXPECT_NE(read("err.txt").find("in memory"), std::string::npos) << read("err.txt");
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir)) files.push_back(e.path().filename().string());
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
    EXPECT_EQ(run("play --data-dir '" + (dir / "data").string() + "'", env), 1) << env;
    std::string err = read("err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << env << ": " << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << env << ": " << err;
    EXPECT_NE(err.find("--screenshot"), std::string::npos) << err;
  }
}

TEST_F(Cli, WindowedRunStartsAndQuitsCleanlyWithoutDisplayOrSoundCard) {
  // Mesa unloads its driver modules when SDL quits, so LeakSanitizer sees their few exit-time
  // allocations with no module name to suppress them by: the leak check of this one run is off
  // (under sanitizers only; the other tests keep it). The window loop runs on SDL's offscreen
  // driver by the tests' own opt-in.
  const std::string env = "THROWRUN_HIDDEN_WINDOW=1 LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0\"";
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  ASSERT_EQ(run("play --frames 5 --window 600x800" + data, env), 0) << read("err.txt");
  // A quiet terminal: the one line that says sound is off when there is no sound card, none of
  // the sound libraries' own and none of the debug log's.
  std::string err = read("err.txt");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), err.find("Sound is off") == std::string::npos ? 0 : 1) << err;
  // Without OpenAL's null back-end it tries the machine's sound devices: still that one line at most.
  ASSERT_EQ(run("play --frames 2" + data, "env -u ALSOFT_DRIVERS " + env), 0) << read("err.txt");
  err = read("err.txt");
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The window's size is remembered for the next start; a run's own size wins over it.
  ASSERT_EQ(run("settings list" + data), 0);
  EXPECT_NE(read("out.txt").find("Window Width=600"), std::string::npos) << read("out.txt");
  EXPECT_NE(read("out.txt").find("Window Height=800"), std::string::npos) << read("out.txt");
  ASSERT_EQ(run("play --frames 2" + data, env), 0) << read("err.txt");
  ASSERT_EQ(run("settings list" + data), 0);
  EXPECT_NE(read("out.txt").find("Window Width=600"), std::string::npos) << read("out.txt");
  // --verbose brings the debug log back.
  ASSERT_EQ(run("play --frames 2 --verbose" + data, env), 0);
  EXPECT_NE(read("err.txt").find("Called"), std::string::npos) << read("err.txt");
}

}  // namespace
}  // namespace tr::test
