#include "platform/render/gl/font_atlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr::test {
namespace {

struct Seen {
  FontAtlas::Glyph glyph;
  bool found;
};

// Every glyph of A-Z at sizes 8-63, regular and bold: more than the table's first room.
std::vector<Seen> layAll(FontAtlas& atlas) {
  std::vector<Seen> out;
  for (int px = 8; px < 64; ++px)
    for (bool bold : {false, true})
      for (char32_t c = U'A'; c <= U'Z'; ++c) {
        const FontAtlas::Glyph* g = atlas.glyph(bold, px, c);
        out.push_back({g ? *g : FontAtlas::Glyph{}, g != nullptr});
      }
  return out;
}

void expectSame(const std::vector<Seen>& a, const std::vector<Seen>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_TRUE(a[i].found && b[i].found) << i;
    EXPECT_EQ(a[i].glyph.uvMin, b[i].glyph.uvMin) << i;
    EXPECT_EQ(a[i].glyph.uvMax, b[i].glyph.uvMax) << i;
    EXPECT_EQ(a[i].glyph.size, b[i].glyph.size) << i;
    EXPECT_EQ(a[i].glyph.bearing, b[i].glyph.bearing) << i;
    EXPECT_EQ(a[i].glyph.advance, b[i].glyph.advance) << i;
  }
}

// The glyph table grows past its first room and keeps it across clears: glyphs asked again are
// found where they were laid (no new rasterising), and after a clear they are laid in again
// exactly as the first time, texels and all.
TEST(FontAtlas, GlyphsAreFoundAgainAndLaidTheSameAfterAClear) {
  FontAtlas atlas(2048);
  std::string error;
  ASSERT_TRUE(
      atlas.load(FontAtlas::defaultFontPath(false), FontAtlas::defaultFontPath(true), error))
      << error;
  const std::vector<Seen> first = layAll(atlas);
  ASSERT_FALSE(atlas.full());
  const std::vector<uint8_t> texels = atlas.pixels();
  const uint64_t version = atlas.version();
  expectSame(first, layAll(atlas));
  EXPECT_EQ(atlas.version(), version) << "nothing rasterised again";

  atlas.clear();
  expectSame(first, layAll(atlas));
  EXPECT_EQ(atlas.pixels(), texels);
  EXPECT_EQ(atlas.glyph(false, 20, U'\U0010FFFD'), nullptr) << "a character the face lacks";
}

}  // namespace
}  // namespace tr::test
