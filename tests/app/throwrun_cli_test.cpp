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

TEST_F(Cli, BadFlagsFailWithAMessage) {
  for (const char* args : {"--no-such-flag", "sim --frames 0", "sim --frames ten", "sim --levels 0",
                           "dance"}) {
    EXPECT_NE(run(args), 0) << args;
    EXPECT_FALSE(read("err.txt").empty()) << args;
  }
  fs::path blocked = dir / "file";
  std::ofstream(blocked) << "x";
  EXPECT_EQ(run("sim --frames 1 --trace '" + (blocked / "t.jsonl").string() + "'"), 1);
  EXPECT_NE(read("err.txt").find("cannot write the trace"), std::string::npos);
}

TEST_F(Cli, WindowedRunStartsAndQuitsCleanlyWithoutDisplayOrSoundCard) {
  // Mesa unloads its driver modules when SDL quits, so LeakSanitizer sees their few exit-time
  // allocations with no module name to suppress them by: the leak check of this one run is off
  // (under sanitizers only; the other tests keep it).
  ASSERT_EQ(run("play --frames 5 --data-dir '" + (dir / "data").string() + "'",
                "LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0\""),
            0) << read("err.txt");
  // With no sound card the loopback device takes over, and the log says so once.
  std::string err = read("err.txt");
  size_t at = err.find("Sound is off");
  if (at != std::string::npos) {
    EXPECT_EQ(err.find("Sound is off", at + 1), std::string::npos);
  }
}

}  // namespace
}  // namespace tr::test
