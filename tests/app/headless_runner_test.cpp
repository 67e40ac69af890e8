// The worst-1 % frame figure of a headless run, kept in fixed memory, against the exact mean of
// the slowest 1 % of the same times.
#include "app/headless_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace tr::test {
namespace {

// Takes its own copy of the times, so sorting here leaves the caller's list in the order the
// frames came.
double exactWorstPercent(std::vector<float> ms) {
  if (ms.empty()) return 0;
  // Rounds down but keeps at least one frame: 5000 times give 50, 37 give 1, so the division below
  // is never by zero.
  const size_t worst = std::max<size_t>(1, ms.size() / 100);
  std::sort(ms.begin(), ms.end(), std::greater<float>());
  // The 0.0 start makes the sum run in double; a float start would lose digits over thousands of
  // times.
  return std::accumulate(ms.begin(), ms.begin() + static_cast<long>(worst), 0.0) /
         static_cast<double>(worst);
}

TEST(WorstFrames, MatchesTheExactFigureWithinAHalfPercent) {
  struct Case {
    std::string name;
    std::function<float(std::mt19937&)> frame;
    int count;
  } cases[] = {
      {"steady",
       [](std::mt19937& g) { return std::uniform_real_distribution<float>(0.04f, 0.06f)(g); },
       200000},
      {"rare stalls",
       [](std::mt19937& g) {
         // About 333 of 100000 frames stall, fewer than the worst 1000, so the mean mixes both
         // values: near 10 ms.
         return std::uniform_int_distribution<int>(0, 299)(g) == 0 ? 30.f : 0.05f;
       },
       100000},
      {"long tail", [](std::mt19937& g) { return std::lognormal_distribution<float>(-2, 1.5f)(g); },
       100000},
      {"fewer than a hundred",
       [](std::mt19937& g) { return std::uniform_real_distribution<float>(1, 9)(g); }, 37},
      {"all the same", [](std::mt19937&) { return 16.7f; }, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reseeded for each case, so adding or reordering cases leaves the others' times unchanged.
    std::mt19937 g(7);
    std::vector<float> all;
    WorstFrames worst;
    for (int i = 0; i < c.count; ++i) {
      all.push_back(c.frame(g));
      worst.add(all.back());
    }
    EXPECT_EQ(worst.count(), c.count);
    const double exact = exactWorstPercent(all);
    EXPECT_NEAR(worst.worstPercentMs(), exact, exact * 0.005);
  }
}

TEST(WorstFrames, NoFramesAndOutOfRangeTimes) {
  WorstFrames none;
  EXPECT_EQ(none.worstPercentMs(), 0);
  // Times beyond the buckets' ends still count, with their own values.
  WorstFrames odd;
  odd.add(0);
  odd.add(-1);
  odd.add(1e7f);
  EXPECT_EQ(odd.count(), 3);
  // Three frames make a worst share of one, so only the largest time counts.
  EXPECT_NEAR(odd.worstPercentMs(), 1e7, 1);
}

}  // namespace
}  // namespace tr::test
