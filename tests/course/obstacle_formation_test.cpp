// The obstacle row generator: layout choice, rows, pair runs and the loading screen.

#include <cmath>
#include <map>
#include <set>

#include "platform/core/settings.h"
#include "tests/course/course_fixture.h"

namespace tr::test {
namespace {

using Formation = CourseFixture;

// Maps a fixture template name, \"T\" and an index from 0 to 16, back to its layout code: T0 is 0,
// T1 to T4 are 1, T5 to T8 are 2, T9 to T13 are 3 and T14 to T16 are 4. So \"T7\" gives 2.
int code(const std::string& templateName) {
  int t = std::stoi(templateName.substr(1));
  return t == 0 ? 0 : t < 5 ? 1 : t < 9 ? 2 : t < 14 ? 3 : 4;
}
// The generator's first four draws.
void drawCodeTable(Random& r) {
  // The upper bounds are exclusive, so these pick one template each for codes 1 to 4; code 0 has a
  // single template and needs no draw. The generator comes in by reference because the caller goes
  // on drawing from where this stops.
  r.range(1, 5);
  r.range(5, 9);
  r.range(9, 14);
  r.range(14, 17);
}
// Rows stand 1.5 apart in z. Pair copies stand 0.25 to 1.0 behind their row and so never land on
// the next one: z = 3.25 is 2.17 rows, which is rejected.
bool onRow(vec3 p) { return std::fabs(p.z / 1.5f - std::round(p.z / 1.5f)) < 1e-4f; }

TEST_F(Formation, FirstStartUsesTheFirstDrawAndStartsTheRecentList) {
  load([this](Scene&) {
    for (int i = 0; i < 6; ++i) former->Pos.push_back(uniformLayout("0 0 0"));
  });
  // This is a copy, so replaying draws on it leaves the engine's generator where it was. It has to
  // be taken before generate() starts drawing.
  Random replay = engine.random();
  drawCodeTable(replay);
  const int first = replay.range(0, 6);
  // The layout is picked and stored before the routine first waits, so the settings can be read
  // without running a frame.
  generate();
  EXPECT_EQ(engine.settings().getInt("1st", -9), first);
  // The default of -9 tells a key that was never written from a stored -1, which stands for an
  // empty place in the list.
  EXPECT_EQ(engine.settings().getInt("2nd", -9), -1);
  EXPECT_EQ(engine.settings().getInt("3rd", -9), -1);
  EXPECT_TRUE(engine.log().contains("----------------- " + std::to_string(first)));
}

TEST_F(Formation, TheThreeRecentLayoutsAreAvoidedAndTheListShifts) {
  load([this](Scene&) {
    for (int i = 0; i < 8; ++i) former->Pos.push_back(uniformLayout("0 0 0"));
  });
  std::set<int> used;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    engine.random().setSeed(seed);
    // Each pass shifts the list, so it is put back to 2, 7, 4 before every draw.
    engine.settings().setInt("1st", 2);
    engine.settings().setInt("2nd", 7);
    engine.settings().setInt("3rd", 4);
    EXPECT_TRUE(former->IsUsedLatest(7));
    EXPECT_FALSE(former->IsUsedLatest(-1));
    generate();
    const int chosen = engine.settings().getInt("1st", -1);
    EXPECT_TRUE(chosen != 2 && chosen != 7 && chosen != 4) << chosen;
    // From 2, 7, 4 the list becomes chosen, 2, 7, and the oldest entry, 4, drops out.
    EXPECT_EQ(engine.settings().getInt("2nd", -1), 2);
    EXPECT_EQ(engine.settings().getInt("3rd", -1), 7);
    used.insert(chosen);
  }
  // Eight layouts less the three recent ones leave five, and the 40 seeds together must reach each
  // of them.
  EXPECT_EQ(used, (std::set<int>{0, 1, 3, 5, 6}));
}

TEST_F(Formation, WithThreeLayoutsAllRecentTheFiftyFirstRedrawIsTaken) {
  load([this](Scene&) {
    for (int i = 0; i < 3; ++i) former->Pos.push_back(uniformLayout("0 0 0"));
  });
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    engine.random().setSeed(seed);
    Random replay = engine.random();
    drawCodeTable(replay);
    // Discards the first choice and the fifty redraws that follow it, all of which hit a recent
    // layout.
    for (int draw = 0; draw < 1 + 50; ++draw) replay.range(0, 3);
    const int expected = replay.range(0, 3);  // the 51st redraw
    // Marks all three layouts as recent, so no draw can be accepted on its merits and only the
    // limit on redraws ends the search.
    for (int i = 0; i < 3; ++i) former->SaveCurrentUsedList(i);
    generate();
    EXPECT_EQ(engine.settings().getInt("1st", -1), expected) << seed;
  }
}

TEST_F(Formation, RowsSitOnTheirLanesAndEqualCodesShareATemplate) {
  load([this](Scene&) {
    former->Pos.push_back(layout({"0 1 2", "3 4 0", "1 1 1", "2 2 2", "3 3 4", "0 0 0", "4 3 1",
                                  "2 1 0", "0 0 0", "1 0 2", "3 0 4", "0 0 0", "1 2 3", "4 0 0",
                                  "0 1 0", "2 0 2", "0 3 0", "1 0 1", "0 4 0", "2 1 2", "3 0 3"}));
  });
  generate();
  // A row appears about every 0.1 s, so the 21 rows are all placed by now.
  seconds(2.2f);
  std::map<int, std::set<std::string>> byCode;
  int onRows = 0;
  for (auto& [name, p] : placed()) {
    // Names are recorded before pair copies are skipped, so copies must share their code's
    // template too.
    byCode[code(name)].insert(name);
    if (!onRow(p)) continue;
    ++onRows;
    const int row = static_cast<int>(std::round(p.z / 1.5f));
    // The lane offsets -1, 0 and 1 become the indices 0, 1 and 2 into the row's three codes.
    const int lane = static_cast<int>(p.x) + 1;
    const vec3 codes = former->Pos[0].Row[static_cast<size_t>(row)];
    EXPECT_EQ(code(name), static_cast<int>(codes[lane])) << name << " at row " << row;
  }
  // 21 rows of 3 lanes, since code 0 places an obstacle as well.
  EXPECT_EQ(onRows, 63);
  for (auto& [c, names] : byCode) EXPECT_EQ(names.size(), 1u) << "code " << c;
}

TEST_F(Formation, PairRunsFollowOnlyCodesOneAndTwoAndNeverTheLastRow) {
  load([this](Scene&) {
    // Whichever of the two layouts is drawn, no pair run may start: this one lacks codes 1 and 2,
    // and the other has them only in its last row. The count must therefore stay at 63.
    former->Pos.push_back(uniformLayout("0 3 4"));
    std::vector<std::string> rows(20, "0 0 0");
    rows.push_back("1 2 1");
    former->Pos.push_back(layout(rows));
  });
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    engine.random().setSeed(seed);
    engine.settings().deleteAll();
    for (auto* c : container->children()) engine.scene()->destroy(c->gameObject());
    // The frame lets the destroyed obstacles leave the container, so that placed() sees only this
    // pass.
    frames(1);
    generate();
    seconds(2.2f);
    EXPECT_EQ(placed().size(), 63u) << "seed " << seed;
  }
}

TEST_F(Formation, AtMostElevenPairRunsALevelEachOfUpToFourCopies) {
  load([this](Scene&) { former->Pos.push_back(uniformLayout("1 2 1")); });
  int most = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    engine.random().setSeed(seed);
    for (auto* c : container->children()) engine.scene()->destroy(c->gameObject());
    frames(1);
    generate();
    seconds(2.2f);
    std::map<std::pair<int, int>, int> copies;  // (lane, row) -> copies behind it
    for (auto& [name, p] : placed())
      if (!onRow(p)) {
        // Copies stand behind their row, so rounding down finds it: z = 4.0 is 2.67 rows, which
        // belongs to row 2.
        const int row = static_cast<int>(std::floor(p.z / 1.5f));
        ++copies[{static_cast<int>(p.x), row}];
        EXPECT_NE(row, 20);
        EXPECT_EQ(code(name), p.x == 0 ? 2 : 1);
      }
    for (auto& [at, n] : copies) EXPECT_LE(n, 4);
    EXPECT_LE(copies.size(), 11u);
    most = std::max(most, static_cast<int>(copies.size()));
  }
  EXPECT_GE(most, 9);  // the limit is reached, not merely never approached
}

// Every pair run, replayed draw for draw: a run starts on a 1 in 2 draw while fewer than 11 have
// started (runs that place no copy count too), and its copies follow at PairDistance steps.
TEST_F(Formation, PairRunsReplayDrawForDraw) {
  load([this](Scene&) { former->Pos.push_back(uniformLayout("1 2 1")); });
  int zeroCopyRuns = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    // Empties the recent list, so the only layout is accepted at its first draw and no redraws put
    // the replay out of step.
    engine.settings().deleteAll();
    for (auto* c : container->children()) engine.scene()->destroy(c->gameObject());
    frames(1);
    engine.random().setSeed(seed);
    Random replay = engine.random();
    drawCodeTable(replay);
    replay.range(0, 1);  // the one layout
    // (lane offset, depth in hundredths) of each copy.
    std::multiset<std::pair<int, int>> expected, actual;
    int runs = 0;
    for (int row = 0; row < 21; ++row)
      for (int lane = 0; lane < 3; ++lane) {
        // These tests come before the draw because the generator draws nothing for a lane that
        // cannot start a run.
        if (runs >= 11 || row == 20) continue;
        if (replay.range(1, 3) != 1) continue;
        ++runs;
        int k = 1;
        // The bound is drawn again at every test, from 1 to 5. Draws of 4, 3, 2 give two copies; a
        // first draw of 1 gives none, and k = 5 can never pass, so four is the most.
        for (; k < replay.range(1, 6); ++k)
          expected.insert(
              {lane - 1, static_cast<int>(std::lround((1.5f * row + 0.25f * k) * 100))});
        zeroCopyRuns += k == 1;
      }
    generate();
    seconds(2.2f);
    for (auto& [name, p] : placed())
      if (!onRow(p))
        actual.insert(
            {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z * 100))});
    EXPECT_EQ(actual, expected);
  }
  // Guards the test itself: the seeds must include a run without copies, or counting such runs
  // towards the 11 would go untested.
  EXPECT_GT(zeroCopyRuns, 0);
}

TEST_F(Formation, LoadingBarGrowsEachRowThenTheScreenClosesAndTheMusicRises) {
  load([this](Scene&) { former->Pos.push_back(uniformLayout("0 0 0")); });
  generate();
  Image& bar = *gm->LoadingSlider;
  seconds(1.05f);
  EXPECT_GT(bar.fillAmount, 0.048f * 9);
  EXPECT_LT(bar.fillAmount, 0.048f * 11 + 1e-4f);
  // 21 steps of 0.048 make 1.008, just past full.
  seconds(1.15f);
  // Each step starts from where the bar is, so an unfinished step shaves a little off.
  EXPECT_NEAR(bar.fillAmount, 0.048f * 21, 0.01f);
  EXPECT_GT(bar.fillAmount, 1.f);  // shows full
  EXPECT_TRUE(gm->LoadingPanel->gameObject().activeSelf());
  seconds(0.35f);
  EXPECT_NEAR(gm->Logo->localScale().x, 0.f, 1e-5f);
  EXPECT_NEAR(gm->LoadingContainer->localScale().x, 0.f, 1e-5f);
  EXPECT_FALSE(music->isPlaying());
  seconds(0.5f);
  EXPECT_FALSE(gm->LoadingPanel->gameObject().activeSelf());
  EXPECT_TRUE(music->isPlaying());
  seconds(0.55f);
  EXPECT_NEAR(music->volume, 1.f, 1e-4f);
}

// Once the rows stand, the logo and its container back off a little, then shrink to nothing
// in 0.3 s.
TEST_F(Formation, TheLogoAndItsContainerShrinkAwayInThreeTenthsOfASecond) {
  load([this](Scene&) { former->Pos.push_back(uniformLayout("0 0 0")); });
  generate();
  seconds(2.f);  // the last row
  int started = -1, gone = -1;
  bool backedOff = false;
  for (int f = 0; f < 60 && gone < 0; ++f) {
    frames(1);
    const float logo = gm->Logo->localScale().x;
    EXPECT_FLOAT_EQ(gm->LoadingContainer->localScale().x, logo) << "frame " << f;
    // The scale is exactly 1 until the animation first writes it, so an exact comparison finds the
    // first frame.
    if (started < 0 && logo != 1) started = f;
    backedOff = backedOff || logo > 1;
    if (logo == 0) gone = f;
  }
  ASSERT_GE(started, 0) << "the logo never moved";
  ASSERT_GE(gone, 0) << "the logo never went";
  EXPECT_TRUE(backedOff) << "it backs off before it shrinks";
  // Both end frames count: from frame 5 to frame 22 is 18 frames, or 0.3 s. The tolerance is
  // little more than one frame.
  EXPECT_NEAR(static_cast<float>(gone - started + 1) / 60, 0.3f, 0.02f) << "the shrink takes 0.3 s";
}

TEST_F(Formation, MissingLayoutsLeaveTheCourseEmptyButStillCloseTheLoadingScreen) {
  // Templates and lanes are set by the fixture, so the missing layouts are the only cause here.
  load();
  generate();
  seconds(3.2f);
  EXPECT_TRUE(placed().empty());
  EXPECT_FALSE(gm->LoadingPanel->gameObject().activeSelf());
  EXPECT_TRUE(engine.log().contains(
      "Obstacle course left empty: its layouts, templates or lanes are missing"));
}

}  // namespace
}  // namespace tr::test
