// The game's own float trig (it replaces the C library's in the executable): within one ulp of
// the long double functions across the ranges the game uses and beyond, and IEEE on the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Keeps the compiler from folding a call on a constant with its own functions.
float opaque(float v) {
  volatile float x = v;
  return x;
}

// Counts the steps between neighbouring floats from a to b. Two NaNs count as equal, while a
// single NaN is as far away as possible, so it fails any limit.
int64_t ulpsApart(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto key = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    // Negative floats grow in magnitude as their bits count up, so they are mirrored: -0 maps to 0
    // like +0, and the smallest negative to -1. The 64-bit type keeps the subtraction and the
    // final difference from overflowing.
    return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};  // monotonic across zero
  };
  return std::llabs(key(a) - key(b));
}

TEST(FloatTrig, WithinOneUlpOfLongDouble) {
  // A fixed seed, so a failure comes back on the next run.
  std::mt19937 rng(12345);
  struct Range {
    float lo, hi;
  };
  // The wide ranges put many turns between the argument and zero, which tests the reduction to one
  // period.
  for (Range range : {Range{-1, 1}, Range{-7, 7}, Range{-200, 200}, Range{-5e5f, 5e5f}}) {
    std::uniform_real_distribution<float> pick(range.lo, range.hi);
    for (int i = 0; i < 40000; ++i) {
      // y is drawn apart from x, so atan2 meets all four quadrants.
      const float x = pick(rng), y = pick(rng);
      const float u = std::fmod(x, 1.f);  // in (-1, 1) for asin and acos
      // The float argument picks the float function under test; the reference is worked out in
      // long double and rounded to float at the end.
      ASSERT_LE(ulpsApart(std::sin(x), static_cast<float>(std::sin(static_cast<long double>(x)))),
                1)
          << x;
      ASSERT_LE(ulpsApart(std::cos(x), static_cast<float>(std::cos(static_cast<long double>(x)))),
                1)
          << x;
      ASSERT_LE(ulpsApart(std::tan(x), static_cast<float>(std::tan(static_cast<long double>(x)))),
                1)
          << x;
      ASSERT_LE(ulpsApart(std::atan(x), static_cast<float>(std::atan(static_cast<long double>(x)))),
                1)
          << x;
      ASSERT_LE(
          ulpsApart(std::atan2(y, x), static_cast<float>(std::atan2(static_cast<long double>(y),
                                                                    static_cast<long double>(x)))),
          1)
          << y << "," << x;
      ASSERT_LE(ulpsApart(std::asin(u), static_cast<float>(std::asin(static_cast<long double>(u)))),
                1)
          << u;
      ASSERT_LE(ulpsApart(std::acos(u), static_cast<float>(std::acos(static_cast<long double>(u)))),
                1)
          << u;
      float s, c;
      sincosf(x, &s, &c);
      // Exactly equal, not just within one ulp: a compiler may merge a sin and a cos of one
      // argument into a single sincosf, and that must not change results.
      ASSERT_EQ(s, std::sin(x));
      ASSERT_EQ(c, std::cos(x));
    }
  }
}

TEST(FloatTrig, EdgesAsIeee) {
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  const float pi = static_cast<float>(M_PI), halfPi = static_cast<float>(M_PI / 2);
  // These four functions are odd, so they must keep the sign of zero. Since 0 == -0 holds, signbit
  // has to check it.
  for (float zero : {0.f, -0.f}) {
    // The unary plus turns each lambda into a plain function pointer, which gives the list one
    // element type.
    for (float (*f)(float) :
         {+[](float v) { return std::sin(v); }, +[](float v) { return std::tan(v); },
          +[](float v) { return std::atan(v); }, +[](float v) { return std::asin(v); }}) {
      const float r = f(opaque(zero));
      EXPECT_TRUE(r == 0 && std::signbit(r) == std::signbit(zero)) << zero;
    }
  }
  EXPECT_EQ(std::cos(opaque(0.f)), 1.f);
  EXPECT_TRUE(std::isnan(std::sin(opaque(inf))) && std::isnan(std::cos(opaque(-inf))) &&
              std::isnan(std::tan(opaque(nan))));
  // Arguments just outside [-1, 1] have no arc sine or cosine.
  EXPECT_TRUE(std::isnan(std::asin(opaque(1.5f))) && std::isnan(std::acos(opaque(-1.0001f))) &&
              std::isnan(std::atan2(opaque(nan), 1.f)));
  EXPECT_EQ(std::asin(opaque(1.f)), halfPi);
  EXPECT_EQ(std::asin(opaque(-1.f)), -halfPi);
  EXPECT_EQ(std::acos(opaque(1.f)), 0.f);
  EXPECT_EQ(std::acos(opaque(-1.f)), pi);
  EXPECT_EQ(std::atan(opaque(inf)), halfPi);
  struct Case {
    float y, x, want;
  };
  // The sign of a zero picks the side: y = 0 with x = -1 gives pi, but y = -0 with x = -0 gives
  // -pi. Two infinities count as a diagonal, so inf, inf gives pi / 4.
  for (Case c : {Case{0.f, 1.f, 0.f}, Case{0.f, -1.f, pi}, Case{-0.f, -0.f, -pi},
                 Case{0.f, -0.f, pi}, Case{1.f, 0.f, halfPi}, Case{-1.f, 0.f, -halfPi},
                 Case{inf, inf, pi / 4}, Case{-inf, -inf, -3 * pi / 4}, Case{1.f, -inf, pi},
                 Case{inf, 1.f, halfPi}, Case{-1.f, -1.f, -3 * pi / 4}}) {
    EXPECT_EQ(std::atan2(opaque(c.y), opaque(c.x)), c.want) << c.y << "," << c.x;
  }
  // An == test would take +0 here as well.
  EXPECT_TRUE(std::signbit(std::atan2(opaque(-0.f), 1.f)));
}

}  // namespace
