// The shared generator: range bounds, coverage and reproducibility.

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "platform/core/random.h"

namespace tr::test {
namespace {

// Draws many values from seeded generators and checks the limits and the spread of what comes out.
// Integer ranges leave out the upper bound, while float ranges may reach both ends. The seeds are
// fixed, so the draws, and with them the statistical checks, come out the same in repeated runs.
struct IntRange {
  int lo, hi;
};

TEST(Random, IntegerRangesExcludeTheUpperBoundAndReachEveryOtherValue) {
  const IntRange cases[] = {{0, 1}, {0, 2}, {-3, 3}, {10, 17}, {-100, -90}};
  Random random(7);
  for (const IntRange& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 5000; ++i) ++seen[random.range(c.lo, c.hi)];
    EXPECT_EQ(seen.begin()->first, c.lo) << c.lo << ".." << c.hi;
    EXPECT_EQ(seen.rbegin()->first, c.hi - 1) << c.lo << ".." << c.hi;
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo);
    // A value must turn up more than half as often as an even spread gives: for 10..17 that is
    // 5000 / 7 = 714 expected, so the count must exceed 714 / 2 = 357.
    for (auto [value, count] : seen)  // about 5000 / span each
      EXPECT_GT(count, 5000 / (c.hi - c.lo) / 2) << value;
  }
}

TEST(Random, IntegerRangesAtTheEdgesOfInt) {
  Random random(11);
  // An empty or reversed range gives the first argument.
  EXPECT_EQ(random.range(5, 5), 5);
  EXPECT_EQ(random.range(5, 2), 5);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The span of 2^32 - 1 does not fit an int, so a width computed in int would overflow.
    int v = random.range(INT_MIN, INT_MAX);
    EXPECT_NE(v, INT_MAX);
    (v < 0 ? negative : positive) = true;
  }
  EXPECT_TRUE(negative && positive);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(random.range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

struct FloatRange {
  float lo, hi;
};

TEST(Random, FloatRangesStayWithinBothEnds) {
  const FloatRange cases[] = {{0, 1}, {-1, 1}, {-0.5f, 0.5f}, {3, 3}, {0.1f, 1e8f}, {-20, -19.99f}};
  Random random(3);
  for (const FloatRange& c : cases) {
    // Both start at the opposite end, so the first draw replaces them.
    float lowest = c.hi, highest = c.lo;
    for (int i = 0; i < 20000; ++i) {
      float v = random.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
      ASSERT_LE(v, c.hi) << c.lo << ".." << c.hi;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // Both ends are approached: the draws spread over the whole range.
    EXPECT_LE(lowest, c.lo + (c.hi - c.lo) * 0.001f);
    EXPECT_GE(highest, c.hi - (c.hi - c.lo) * 0.001f);
  }
}

TEST(Random, ValueSpansZeroToOne) {
  Random random(5);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) {
    float v = random.value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    sum += v;
  }
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  Random a(1234), b(1234), c(1235);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.nextU32();
    EXPECT_EQ(x, b.nextU32());
    differences += x != c.nextU32();
  }
  EXPECT_GT(differences, 95);
  a.setSeed(99);
  b.setSeed(99);
  EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
}

}  // namespace
}  // namespace tr::test
