#include "platform/render/texture_builders.h"

#include <gtest/gtest.h>

namespace tr::test {
namespace {

TEST(TextureBuilders, SameArgumentsSamePixelsAndSeedsMatter) {
  Texture a(64, 64), b(64, 64), c(64, 64);
  paintCracks(a, 5, 0.7f);
  paintCracks(b, 5, 0.7f);
  paintCracks(c, 6, 0.7f);
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_NE(a.pixels(), c.pixels());
  Texture n1(32, 32), n2(32, 32);
  paintNoise(n1, 1, 4, vec4(0, 0, 0, 1), vec4(1));
  paintNoise(n2, 1, 4, vec4(0, 0, 0, 1), vec4(1));
  EXPECT_EQ(n1.pixels(), n2.pixels());
}

TEST(TextureBuilders, NoiseTilesAcrossItsEdges) {
  Texture t(64, 64);
  paintNoise(t, 3, 4, vec4(0, 0, 0, 1), vec4(1), 3);
  for (int y = 0; y < 64; y += 7) EXPECT_NEAR(t.pixel(0, y).r, t.pixel(63, y).r, 0.12f);
}

TEST(TextureBuilders, CracksGrowWithDamageAndNoneLeavesItClear) {
  auto coverage = [](float damage) {
    Texture t(128, 128);
    paintCracks(t, 9, damage);
    float sum = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) sum += t.pixel(x, y).a;
    return sum;
  };
  EXPECT_EQ(coverage(0), 0);
  EXPECT_GT(coverage(0.3f), 50);
  EXPECT_GT(coverage(1.f), coverage(0.3f) * 1.5f);
}

TEST(TextureBuilders, RoundedRectHasClearCornersAndANineSliceBorder) {
  Texture t(64, 64);
  paintRoundedRect(t, 16, vec4(1), 3, vec4(0, 0, 1, 1));
  EXPECT_LT(t.pixel(0, 0).a, 0.05f);
  EXPECT_GT(t.pixel(32, 32).a, 0.99f);
  EXPECT_GT(t.pixel(32, 32).r, 0.99f);  // fill inside
  EXPECT_GT(t.pixel(32, 1).b, 0.9f);    // border at the edge
  EXPECT_LT(t.pixel(32, 1).r, 0.1f);
  EXPECT_GE(t.border.x, 16);
  EXPECT_LT(t.border.x, 32);
}

TEST(TextureBuilders, CircleAndDotAreRound) {
  Texture c(32, 32), d(32, 32);
  paintCircle(c, vec4(1, 0, 0, 1));
  paintSoftDot(d);
  EXPECT_LT(c.pixel(0, 0).a, 0.01f);
  EXPECT_GT(c.pixel(16, 16).a, 0.99f);
  EXPECT_GT(d.pixel(16, 16).a, 0.95f);
  EXPECT_LT(d.pixel(16, 1).a, 0.2f);
  EXPECT_NEAR(d.pixel(16, 4).a, d.pixel(4, 16).a, 0.02f);
}

TEST(TextureBuilders, CheckerAndStripesAlternate) {
  Texture t(64, 64), s(64, 64);
  paintChecker(t, 4, vec4(1), vec4(0, 0, 0, 1));
  EXPECT_EQ(t.pixel(1, 1), vec4(1));
  EXPECT_EQ(t.pixel(17, 1), vec4(0, 0, 0, 1));
  EXPECT_EQ(t.pixel(17, 17), vec4(1));
  paintStripes(s, 2, vec4(1), vec4(0, 0, 0, 1), true, 0);
  EXPECT_EQ(s.pixel(2, 5), vec4(1));
  EXPECT_EQ(s.pixel(16, 5), vec4(0, 0, 0, 1));
}

// The finish panel shows ten distinct moods; the happiest mouths open wider.
TEST(TextureBuilders, FacesDifferByMoodAndClampOutsideTheRange) {
  std::vector<std::vector<uint8_t>> faces;
  for (int m = 0; m < kFaceMoods; ++m) {
    Texture t(64, 64);
    paintFace(t, m);
    EXPECT_GT(t.pixel(32, 32).a, 0.99f);
    EXPECT_LT(t.pixel(0, 0).a, 0.01f);
    faces.push_back(t.pixels());
  }
  for (int i = 0; i < kFaceMoods; ++i)
    for (int j = i + 1; j < kFaceMoods; ++j)
      EXPECT_NE(faces[size_t(i)], faces[size_t(j)]) << i << " " << j;
  Texture low(64, 64), high(64, 64);
  paintFace(low, -3);
  paintFace(high, 40);
  EXPECT_EQ(low.pixels(), faces.front());
  EXPECT_EQ(high.pixels(), faces.back());
}

// Numbers are painted centred, in the fill inside the cells and the edge around them, over what
// the texture held; the same text always gives the same pixels, another text others.
TEST(TextureBuilders, NumbersAreCentredFilledAndEdged) {
  const vec4 clear(0, 0, 0, 0), fill(1, 1, 1, 1), edge(0, 0, 1, 1);
  Texture one(64, 64);
  one.resize(64, 64, clear);
  paintNumber(one, "1", 6, fill, edge, 2);
  // "1" is a column down the middle with a foot: its stem is lit, the far sides are not.
  EXPECT_EQ(one.pixel(32, 32), fill);
  EXPECT_EQ(one.pixel(4, 32), clear);
  EXPECT_EQ(one.pixel(60, 32), clear);
  bool edged = false;
  for (int x = 0; x < 64; ++x) edged = edged || one.pixel(x, 32) == edge;
  EXPECT_TRUE(edged);
  Texture again(64, 64), other(64, 64), unknown(64, 64), letter(64, 64);
  for (Texture* t : {&again, &other, &unknown, &letter}) t->resize(64, 64, clear);
  paintNumber(again, "1", 6, fill, edge, 2);
  paintNumber(other, "7", 6, fill, edge, 2);
  paintNumber(unknown, "?", 6, fill, edge, 2);
  paintNumber(letter, "I", 6, fill, edge, 2);  // a capital: like "1" but with a full top bar
  EXPECT_EQ(one.pixels(), again.pixels());
  EXPECT_NE(one.pixels(), other.pixels());
  EXPECT_EQ(letter.pixel(32, 32), fill);
  EXPECT_NE(letter.pixels(), one.pixels());
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 64; x += 5) EXPECT_EQ(unknown.pixel(x, y), clear);
}

// The touch hint's pictures: the fingertip and the arrow's shaft are solid, the corners clear.
TEST(TextureBuilders, HandAndArrowAreSolidWhereTheyPointAndClearAround) {
  Texture hand(128, 128), arrow(256, 64);
  paintPointingHand(hand, vec4(1), vec4(0, 0, 0, 1));
  paintDragArrow(arrow, vec4(1), vec4(0, 0, 0, 1));
  EXPECT_GT(hand.pixel(int(0.44f * 128), int(0.86f * 128)).a, 0.9f);  // just below the fingertip
  EXPECT_GT(hand.pixel(64, 30).a, 0.9f);                              // the palm
  for (Texture* t : {&hand, &arrow}) {
    EXPECT_EQ(t->pixel(0, 0).a, 0);
    EXPECT_EQ(t->pixel(t->width() - 1, t->height() - 1).a, 0);
  }
  EXPECT_GT(arrow.pixel(128, 32).a, 0.9f);
  EXPECT_EQ(arrow.pixel(128, 2).a, 0);  // above the shaft
}

}  // namespace
}  // namespace tr::test
