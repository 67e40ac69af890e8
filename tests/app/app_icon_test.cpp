// The program's icon in its two shapes: the tile leaves its margin clear; full bleed (maskable,
// home screens) is opaque to every edge and keeps the picture inside the circle launchers keep.

#include <gtest/gtest.h>

#include "app/app_icon.h"

namespace tr {
namespace {

TEST(AppIcon, TheTileHasAMarginAndFullBleedKeepsThePictureInsideTheMask) {
  constexpr int n = 128;
  const Texture tile = paintAppIcon(n, IconShape::Tile);
  const Texture full = paintAppIcon(n, IconShape::FullBleed);
  EXPECT_EQ(tile.pixel(0, 0).a, 0) << "the tile's corner is clear";
  EXPECT_GT(tile.pixel(n / 2, n / 2).a, 0.99f);
  int picture = 0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const vec4 c = full.pixel(x, y);
      ASSERT_GT(c.a, 0.99f) << "full bleed is opaque at " << x << ", " << y;
      // Outside the mask's circle only the background's orange shows: no white dot or blue box.
      const vec2 d = (vec2(x, y) + 0.5f) / float(n) - 0.5f;
      const bool background = c.r > 0.9f && c.b < 0.2f;
      if (glm::length(d) > 0.4f) {
        EXPECT_TRUE(background) << "picture outside the safe circle at " << x << ", " << y;
        if (!background) return;
      } else if (!background) {
        ++picture;
      }
    }
  }
  EXPECT_GT(picture, n * n / 20) << "the picture is there";
}

}  // namespace
}  // namespace tr
