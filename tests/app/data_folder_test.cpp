// Two games and the settings command on one data folder, as real processes: the first game
// holds the folder until it ends, however it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace tr::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file of a folder with its bytes: what "nothing was touched" compares.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename()] = readFile(e.path());
  return files;
}

struct DataFolder : ::testing::Test {
  TempDir tmp{"tr_folder"};  // its own folder: suites running side by side never share one
  fs::path root = tmp.path();
  fs::path data = root / "data";
  pid_t game = -1;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);  // made assets: never the home's cache
    setenv("THROWRUN_HIDDEN_WINDOW", "1", 1);  // the window loop on SDL's offscreen driver
  }
  void TearDown() override {
    if (game > 0) {
      ::kill(game, SIGKILL);
      ::waitpid(game, nullptr, 0);
    }
  }

  // Runs throwrun to its end; the exit code, with what it printed in out and err.
  std::string out, err;
  int run(const std::vector<std::string>& args) {
    std::string cmd = std::string("'") + THROWRUN_EXE + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " > '" + (root / "out.txt").string() + "' 2> '" + (root / "err.txt").string() + "'";
    int status = std::system(cmd.c_str());
    out = readFile(root / "out.txt");
    err = readFile(root / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts a game that runs for a long time and waits until it holds the folder.
  void startGame(const std::vector<std::string>& args, const fs::path& outFile = "/dev/null") {
    std::vector<std::string> words = {THROWRUN_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root / "game-err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(posix_spawn(&game, THROWRUN_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!folderLocked()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << readFile(root / "game-err.txt");
      ASSERT_EQ(::waitpid(game, nullptr, WNOHANG), 0) << readFile(root / "game-err.txt");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool folderLocked() const {
    int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }
};

TEST_F(DataFolder, ASecondGameAndSettingsChangesAreRefusedWhileAGameRuns) {
  ASSERT_EQ(run({"settings", "--data-dir", data.string(), "set", "Coins", "500"}), 0) << err;
  startGame({"sim", "--frames", "100000000", "--seed", "1", "--data-dir", data.string()});
  // The game stores its course layout at its start, then nothing until a level is played.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (readFile(data / "settings.dat").find("1st=") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto before = snapshot(data);

  for (const char* mode : {"sim", "play", "sandbox", "effects"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(run({mode, "--frames", "1", "--screenshot", (root / "s.png").string(), "--data-dir",
                   data.string()}),
              1);
    EXPECT_NE(err.find("another program holds the data folder " + data.string()), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(root / "s.png"));
  }
  EXPECT_EQ(run({"sim", "--frames", "1", "--data-dir", data.string()}), 1);

  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"set", "Coins", "7"}, std::vector<std::string>{"reset"}}) {
    std::vector<std::string> args = {"settings", "--data-dir", data.string()};
    args.insert(args.end(), change.begin(), change.end());
    EXPECT_EQ(run(args), 1) << change[0];
    EXPECT_NE(err.find("another program holds the data folder"), std::string::npos) << err;
  }
  EXPECT_EQ(run({"settings", "--data-dir", data.string(), "get", "Coins"}), 0) << err;
  EXPECT_EQ(out, "500\n");
  EXPECT_EQ(run({"settings", "--data-dir", data.string(), "list"}), 0) << err;
  EXPECT_NE(out.find("Coins=500"), std::string::npos) << out;
  EXPECT_EQ(snapshot(data), before);

  // Killed outright, the game leaves no lock behind.
  ::kill(game, SIGKILL);
  ::waitpid(game, nullptr, 0);
  game = -1;
  EXPECT_FALSE(folderLocked());
  EXPECT_EQ(run({"settings", "--data-dir", data.string(), "set", "Coins", "7"}), 0) << err;
  EXPECT_EQ(run({"sim", "--frames", "5", "--data-dir", data.string()}), 0) << err;
  EXPECT_EQ(run({"settings", "--data-dir", data.string(), "get", "Coins"}), 0) << err;
  EXPECT_EQ(out, "7\n");
}

// The lines a running game has printed so far that start with `prefix`.
std::vector<std::string> linesOf(const fs::path& file, const std::string& prefix) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix) && !in.eof()) lines.push_back(line);
  return lines;
}

int numberAfter(const std::string& line, const std::string& word) {
  return std::stoi(line.substr(line.find(word) + word.size()));
}

// A stop signal ends a game at its next frame: its last save is written, and the exit code says
// which signal it was, as a shell expects.
TEST_F(DataFolder, StopSignalsEndTheGameWithItsProgressSaved) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove_all(data);
    const fs::path outFile = root / "game-out.txt";
    startGame({"sim", "--levels", "1000000", "--seed", "4", "--data-dir", data.string()}, outFile);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (linesOf(outFile, "level ").size() < 3) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(::kill(game, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    game = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_NE(readFile(root / "game-err.txt").find("progress is saved"), std::string::npos)
        << readFile(root / "game-err.txt");

    // Nothing reported is lost: the last level reported, or one more, with its whole balance.
    const std::string last = linesOf(outFile, "level ").back();
    const int level = numberAfter(last, "level "), balance = numberAfter(last, "balance ");
    ASSERT_EQ(run({"settings", "--data-dir", data.string(), "get", "Level"}), 0) << err;
    const int storedLevel = std::stoi(out);
    ASSERT_EQ(run({"settings", "--data-dir", data.string(), "get", "Coins"}), 0) << err;
    const int storedCoins = std::stoi(out);
    EXPECT_GE(storedLevel, level + 1) << last;
    EXPECT_LE(storedLevel, level + 2) << last;
    if (storedLevel == level + 1) EXPECT_EQ(storedCoins, balance) << last;
    else EXPECT_GE(storedCoins, balance) << last;
  }
}

TEST_F(DataFolder, AWindowedGameStopsOnAHangUpAndSaves) {
  startGame({"play", "--frames", "100000000", "--data-dir", data.string()});
  ASSERT_EQ(::kill(game, SIGHUP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  game = -1;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
  EXPECT_NE(readFile(root / "game-err.txt").find("stopped by SIGHUP"), std::string::npos);
  EXPECT_FALSE(folderLocked());
}

// A folder the game may write but not read (mode 0300) cannot be locked: rather than risk two
// writers, a game plays on the progress it can read, in memory, and says so; a settings change
// refuses. As root, whom modes do not stop, the commands run as nobody.
TEST_F(DataFolder, AFolderThatCannotBeLockedIsNeverWritten) {
  ASSERT_EQ(run({"settings", "--data-dir", data.string(), "set", "Coins", "300"}), 0) << err;
  std::string as;
  if (::geteuid() == 0) {
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    for (const fs::path& p :
         {root, root / "data", root / "data" / "settings.dat", root / "data" / "settings.dat.bak"})
      ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0) << p;
  }
  ASSERT_EQ(::chmod(data.c_str(), 0300), 0);
  auto runAs = [&](const std::string& args) {
    const std::string cmd = as + "'" + THROWRUN_EXE + "' " + args + " --data-dir '" +
                            data.string() + "' > '" + (root / "out.txt").string() + "' 2> '" +
                            (root / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    err = readFile(root / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(runAs("sim --levels 1 --seed 3"), 1) << err;
  EXPECT_NE(err.find("another game could write over it"), std::string::npos) << err;
  EXPECT_NE(err.find("kept in memory only"), std::string::npos) << err;
  EXPECT_EQ(runAs("settings set Coins 5"), 1) << err;
  EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
  ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
  ASSERT_EQ(run({"settings", "--data-dir", data.string(), "get", "Coins"}), 0) << err;
  EXPECT_EQ(out, "300\n");
}

TEST_F(DataFolder, AWindowedGameHoldsTheFolderToo) {
  startGame({"play", "--frames", "100000000", "--data-dir", data.string()});
  EXPECT_EQ(run({"settings", "--data-dir", data.string(), "set", "Coins", "7"}), 1);
  EXPECT_EQ(run({"sim", "--frames", "1", "--data-dir", data.string()}), 1);
  EXPECT_NE(err.find("another program holds"), std::string::npos) << err;
}

}  // namespace
}  // namespace tr::test
