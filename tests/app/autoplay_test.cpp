// Whole levels of the game scene from load to reload, played by the autoplayer through pointer
// input only, with the trace's level lines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplayer.h"
#include "app/headless_runner.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "scenes/pause_panel.h"
#include "scenes/scene_registry.h"
#include "tests/support/autoplay.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

struct Played {
  std::vector<LevelRecord> levels;
  std::string error;
  std::string printed;
  std::string trace;
  int storedLevel = 0, storedKind = 0, storedCoins = 0;
};

struct Autoplay : ::testing::Test {
  TempDir tmp{"tr_autoplay"};
  fs::path dir = tmp.path();
  int runs = 0;

  // One fresh install (its own data folder), the game seeded as `throwrun sim` seeds it.
  Played play(AutoplayOptions options) {
    const fs::path run = dir / std::to_string(runs++);
    Played out;
    fs::create_directories(run);
    {
      Engine engine;
      EXPECT_TRUE(engine.trace().open((run / "trace.jsonl").string()));
      EXPECT_EQ(engine.settings().open(run / "data"), SettingsStore::Opened::Ready);
      engine.random().setSeed(options.seed);
      loadGameScenes(engine);
      std::ostringstream printed;
      Autoplayer player(options, &printed);
      // Bounded by simulated time: a stuck level fails in seconds instead of hanging.
      const HeadlessResult r = runHeadless(engine, options.frameBound(), &player);
      EXPECT_LT(r.frames, options.frameBound()) << "the run neither finished nor stopped itself";
      EXPECT_TRUE(engine.settings().save());
      out.levels = player.finished();
      out.error = player.error();
      out.printed = printed.str();
      out.storedLevel = engine.settings().getInt("Level", 1);
      out.storedKind = engine.settings().getInt("Object Type", 1);
      out.storedCoins = engine.settings().getInt("Coins", 100);
    }
    std::ifstream in(run / "trace.jsonl");
    out.trace.assign(std::istreambuf_iterator<char>(in), {});
    return out;
  }
};

std::vector<nlohmann::json> traceLines(const std::string& trace) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST_F(Autoplay, FourLevelsFromAFreshInstallAdvanceProgressAndTheKinds) {
  Played p = play(autoplayOptions(4, 11, FinishChoice::Reward));
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.levels.size(), 4u);
  const int kinds[] = {1, 2, 3, 0};
  int balance = 100;
  for (size_t i = 0; i < p.levels.size(); ++i) {
    const LevelRecord& r = p.levels[i];
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(r.level, static_cast<int>(i) + 1);
    EXPECT_EQ(r.kind, kinds[i]);
    EXPECT_EQ(r.choice, "reward");
    EXPECT_GE(r.layout, 0);
    EXPECT_GE(r.zone, 1) << "a throw at any energy reaches the zones";
    EXPECT_GE(r.aproxBounce, 1);
    EXPECT_EQ(r.credited, 10 * r.zone * r.multiplier);
    EXPECT_EQ(r.balance, balance + r.credited);
    balance = r.balance;
  }
  // No layout twice in a row: the recent ones are avoided.
  for (size_t i = 1; i < p.levels.size(); ++i)
    EXPECT_NE(p.levels[i].layout, p.levels[i - 1].layout);
  EXPECT_EQ(p.storedLevel, 5);
  EXPECT_EQ(p.storedKind, 1);
  EXPECT_EQ(p.storedCoins, balance);
  // One printed line a level.
  EXPECT_EQ(std::count(p.printed.begin(), p.printed.end(), '\n'), 4);
  EXPECT_NE(p.printed.find("level 4: kind 0,"), std::string::npos) << p.printed;
}

TEST_F(Autoplay, EachChoiceCreditsWhatItsButtonPays) {
  struct Case {
    FinishChoice choice;
    const char* name;
  };
  for (Case c : {Case{FinishChoice::NoThanks, "nothanks"}, Case{FinishChoice::Reward, "reward"}}) {
    Played p = play(autoplayOptions(2, 6, c.choice));
    ASSERT_EQ(p.error, "") << c.name;
    for (const LevelRecord& r : p.levels) {
      EXPECT_EQ(r.choice, c.name);
      EXPECT_EQ(r.credited, 10 * r.zone * (c.choice == FinishChoice::Reward ? r.multiplier : 1))
          << c.name;
    }
  }
  // Mixed draws the button per level; over a few levels both come up.
  Played mixed = play(autoplayOptions(4, 3, FinishChoice::Mixed));
  ASSERT_EQ(mixed.error, "");
  int rewards = 0;
  for (const LevelRecord& r : mixed.levels) {
    rewards += r.choice == "reward";
    EXPECT_EQ(r.credited, 10 * r.zone * (r.choice == "reward" ? r.multiplier : 1));
  }
  EXPECT_GT(rewards, 0);
  EXPECT_LT(rewards, 4);
}

// Steering, not luck: both players play the same courses (each seed's first level, laid out
// before anyone steers), so the layouts drawn and what happens after the release (glass, parts,
// later levels) weigh nothing. Per course the skilled player ends with at least the energy of
// the random one, and on average clearly more.
TEST_F(Autoplay, SkillRaisesTheEnergyAtTheReleaseOnTheSameCourses) {
  auto energyAt = [&](uint64_t seed, float skill) {
    Played p = play(autoplayOptions(1, seed, FinishChoice::NoThanks, skill));
    EXPECT_EQ(p.error, "") << "seed " << seed << ", skill " << skill;
    return p.levels.empty() ? -1.f : p.levels[0].energy;
  };
  float skilledSum = 0, randomSum = 0;
  int courses = 0, worse = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    const float skilled = energyAt(seed, 1), random = energyAt(seed, 0);
    skilledSum += skilled;
    randomSum += random;
    worse += skilled < random;
    ++courses;
  }
  const float skilled = skilledSum / courses, random = randomSum / courses;
  EXPECT_LE(worse, 1) << "the skilled player did worse on " << worse << " of " << courses
                      << " courses";
  EXPECT_GE(skilled, random + 0.4f) << "skilled " << skilled << ", random " << random;
}

TEST_F(Autoplay, TheSameSeedGivesTheSameTraceAndAnotherSeedAnother) {
  const AutoplayOptions a = autoplayOptions(2, 7, FinishChoice::Mixed);
  AutoplayOptions b = a;
  b.seed = 8;
  Played first = play(a), again = play(a), other = play(b);
  ASSERT_EQ(first.error, "");
  ASSERT_FALSE(first.trace.empty());
  EXPECT_TRUE(first.trace == again.trace) << "the traces differ";
  EXPECT_FALSE(first.trace == other.trace);
}

TEST_F(Autoplay, TheLevelLineComesAtTheEndOfThePayoutJustBeforeTheReload) {
  Played p = play(autoplayOptions(2, 3, FinishChoice::NoThanks));
  ASSERT_EQ(p.error, "");
  std::vector<nlohmann::json> lines = traceLines(p.trace);
  std::vector<size_t> at;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i]["ev"] == "level") at.push_back(i);
  ASSERT_EQ(at.size(), 2u);
  for (size_t n = 0; n < at.size(); ++n) {
    const nlohmann::json& l = lines[at[n]];
    const LevelRecord& r = p.levels[n];
    EXPECT_EQ(l["level"], r.level);
    EXPECT_EQ(l["kind"], r.kind);
    EXPECT_EQ(l["layout"], r.layout);
    EXPECT_FLOAT_EQ(l["energy"].get<float>(), r.energy);
    EXPECT_EQ(l["aprox_bounce"], r.aproxBounce);
    EXPECT_EQ(l["max_bounce"], r.maxBounce);
    EXPECT_EQ(l["zone"], r.zone);
    EXPECT_EQ(l["multiplier"], r.multiplier);
    EXPECT_EQ(l["choice"], "nothanks");
    EXPECT_EQ(l["credited"], r.credited);
    EXPECT_EQ(l["balance"], r.balance);
    // The next line is the reload; the last coin was stored before it, the progress before the
    // payout began.
    if (at[n] + 1 < lines.size()) {
      EXPECT_EQ(lines[at[n] + 1]["ev"], "scene_load");
    }
    int lastCoins = -1, levelWrite = -1, firstCoin = -1;
    for (size_t i = n ? at[n - 1] : 0; i < at[n]; ++i) {
      if (lines[i]["ev"] != "setting") continue;
      if (lines[i]["key"] == "Coins") {
        lastCoins = lines[i]["value"];
        if (firstCoin < 0) firstCoin = static_cast<int>(i);
      }
      if (lines[i]["key"] == "Level") levelWrite = static_cast<int>(i);
    }
    EXPECT_EQ(lastCoins, r.balance);
    EXPECT_GE(levelWrite, 0);
    EXPECT_LT(levelWrite, firstCoin);
  }
}

// A level's line is printed once its progress is on the disk, never before: a kill after the
// line cannot lose that level. The frames go on meanwhile; they never wait for the disk.
TEST_F(Autoplay, ALevelsLineWaitsForItsProgressToBeOnTheDisk) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Engine engine;
  engine.settings().setWriteGate(
      [released] { released.wait_for(std::chrono::seconds(30)); });  // held until released
  ASSERT_EQ(engine.settings().open(dir / "data"), SettingsStore::Opened::Ready);
  loadGameScenes(engine);
  std::ostringstream printed;
  const AutoplayOptions o = autoplayOptions(1, 2, FinishChoice::NoThanks);
  Autoplayer player(o, &printed);
  for (int frame = 0; frame < o.frameBound() && player.finished().empty(); ++frame) {
    if (!player.beforeFrame(engine)) break;
    engine.runFrame(1.f / 60);
    player.afterFrame(engine);
  }
  ASSERT_EQ(player.finished().size(), 1u) << player.error();
  for (int frame = 0; frame < 60; ++frame) {
    engine.runFrame(1.f / 60);
    player.afterFrame(engine);
  }
  EXPECT_EQ(printed.str(), "") << "printed while its progress was not on the disk";
  release.set_value();
  ASSERT_TRUE(engine.settings().save());
  player.afterFrame(engine);
  EXPECT_EQ(printed.str().rfind("level 1: ", 0), 0u) << printed.str();
}

TEST_F(Autoplay, ALevelThatDoesNotFinishInTimeStopsTheRunWithAMessage) {
  // The course alone takes longer than this.
  AutoplayOptions o = autoplayOptions(1, 1, FinishChoice::Reward);
  o.levelTimeLimit = 5;
  Played p = play(o);
  EXPECT_TRUE(p.levels.empty());
  EXPECT_NE(p.error.find("level 1 did not finish within 5 s of simulated time"), std::string::npos)
      << p.error;
}

// A level that reloads itself without finishing is still one level: the limit is not reset by
// every new controller.
TEST_F(Autoplay, ALevelThatKeepsReloadingStopsTheRunAtItsTimeLimit) {
  struct Reloader : Behaviour<Reloader> {
    float age = 0;
    void update() override {
      if ((age += time().deltaTime) > 2) engine().loadScene(0);
    }
  };
  Engine engine;
  engine.addScene("restarting level", [](Scene& s) {
    s.createObject("Game Manager")->addComponent<GameManager>();
    s.createObject("Reloader")->addComponent<Reloader>();
  });
  engine.loadScene(0);
  AutoplayOptions o = autoplayOptions(1, 1, FinishChoice::Reward);
  o.levelTimeLimit = 5;
  Autoplayer player(o, nullptr);
  const HeadlessResult r = runHeadless(engine, o.frameBound(), &player);
  EXPECT_NE(player.error().find("level 1 did not finish within 5 s"), std::string::npos)
      << player.error();
  EXPECT_LE(r.frames, 5 * 60 + 2);
}

// The command a script runs: one line a level, then the summary; bad flags fail with a message.
TEST_F(Autoplay, SimCommandPlaysLevelsAndRejectsBadFlags) {
  auto run = [&](const std::string& args) {
    // Made assets in this test's folder, never the home's cache.
    std::string cmd = "XDG_CACHE_HOME='" + (dir / "cache").string() + "' '" + THROWRUN_EXE + "' " +
                      args + " > '" + (dir / "out.txt").string() + "' 2> '" +
                      (dir / "err.txt").string() + "'";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto read = [&](const char* name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  ASSERT_EQ(run("sim --levels 1 --seed 6 --choice nothanks --skill 1" + data + " --trace '" +
                (dir / "t.jsonl").string() + "'"),
            0)
      << read("err.txt");
  std::string out = read("out.txt");
  EXPECT_EQ(out.rfind("level 1: kind 1, layout ", 0), 0u) << out;
  EXPECT_NE(out.find("nothanks"), std::string::npos) << out;
  EXPECT_NE(out.find("1 of 1 levels played"), std::string::npos) << out;
  std::vector<nlohmann::json> lines = traceLines(read("t.jsonl"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const nlohmann::json& l) { return l["ev"] == "level"; }),
            1);

  for (const char* bad : {"sim --levels 1 --choice maybe", "sim --levels 1 --skill 1.5",
                          "sim --levels 1 --skill low", "sim --levels 0"}) {
    EXPECT_NE(run(std::string(bad) + data), 0) << bad;
    EXPECT_FALSE(read("err.txt").empty()) << bad;
  }
}

// A windowed autoplay that loses the focus opens the pause panel: the autoplayer must not press
// its buttons (reset, quit) and waits with the game.
TEST_F(Autoplay, WaitsWhileThePausePanelIsOpen) {
  Engine engine;
  engine.settings().setInt("Coins", 777);
  loadGameScenes(engine);
  Autoplayer player(autoplayOptions(1, 5, FinishChoice::Reward), nullptr);
  // Up to the finish panel, where the autoplayer's presses would land on the pause panel's.
  for (int i = 0; i < 60 * 90; ++i) {
    runHeadless(engine, 1, &player);
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->FinishPanel && gm->FinishPanel->activeInHierarchy()) break;
  }
  ASSERT_TRUE(GameManager::Instance->FinishPanel->activeInHierarchy());
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);
  auto* panel = engine.scene()->findComponent<PausePanel>();
  ASSERT_TRUE(panel && panel->isOpen());
  const auto stored = engine.settings().all();
  const size_t traced = engine.log().recent().size();
  runHeadless(engine, 3000, &player);
  EXPECT_TRUE(panel->isOpen());
  EXPECT_FALSE(engine.quitRequested());
  EXPECT_EQ(engine.settings().all(), stored);  // no switch flipped, nothing reset
  EXPECT_EQ(engine.log().recent().size(), traced);
  EXPECT_EQ(player.error(), "");
  panel->Resume();
  runHeadless(engine, INT_MAX, &player);
  EXPECT_EQ(player.finished().size(), 1u) << player.error();
}

}  // namespace
}  // namespace tr::test
