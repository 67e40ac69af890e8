// The two wave fill drivers: their writes, the edge colour or texture, and the direction keywords.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "effects/wave_fill_drivers.h"
#include "tests/effects/effects_fixture.h"

namespace tr::test {
namespace {

// The order here sets the order of names in keywordsOn's result. The direction test also switches
// on this whole list beforehand, so a keyword left out would escape both uses.
constexpr std::array<const char*, 4> kKeywords = {"_DIR_UP", "_DIR_BOTTOM", "_DIR_LEFT",
                                                  "_DIR_RIGHT"};

// Joins the names that are on with single spaces, so one string comparison shows both that the
// expected keyword is on and that the other three are off. With up and left on it gives "_DIR_UP
// _DIR_LEFT"; with none on, an empty string.
std::string keywordsOn(const Material& m) {
  std::string on;
  for (const char* k : kKeywords)
    if (m.isKeywordEnabled(k)) on += std::string(on.empty() ? "" : " ") + k;
  return on;
}

using WaveDriverTest = EffectsTest;

TEST_F(WaveDriverTest, Wave1WritesItsDefaultsAndTurnsUpOn) {
  Material& mat = material("wave1");
  Image* img = nullptr;
  load([&](Scene& s) {
    // Alpha starts at 0 and the other channels at 0.5, so the check after the load shows that the
    // driver raises alpha to 1 and leaves the rest of the colour alone.
    img = image(s, "wave", &mat, vec4(0.5f, 0.5f, 0.5f, 0));
    img->gameObject().addComponent<UI_Wave1_Custom>();
  });
  EXPECT_EQ(img->color, vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(mat.getColor("_Color", vec4(0)), vec4(1, 1, 1, 1));
  EXPECT_EQ(mat.getColor("_EdgeColor", vec4(0)), vec4(0, 0, 1, 1));
  const std::map<std::string, float, std::less<>> floats = {
      {"_Height", 0.02f}, {"_Speed", 5.6f},      {"_Range", 11.4f},    {"_FillAmount", 0.655f},
      {"_Lerp", 0.01f},   {"_EdgeWidth", 0.43f}, {"_EdgePower", 3.35f}};
  // Comparing the whole map also fails on a float property that is written but not listed.
  EXPECT_EQ(mat.floats(), floats);
  EXPECT_EQ(keywordsOn(mat), "_DIR_UP");

  // Everything again every frame: 9 properties, 4 keywords off, 1 on.
  uint64_t before = mat.version();
  frame();
  // The values are the same as on the frame before, so the count of 14 holds only while the
  // version rises on every write, including one that changes nothing or turns off a keyword
  // already off.
  EXPECT_EQ(mat.version() - before, 14u);
}

TEST_F(WaveDriverTest, Wave2WritesAnEmptyEdgeTextureOverTheMaterials) {
  Material& mat = material("wave2");
  Texture& edge = engine.assets().create<Texture>("edge", 4, 4);
  mat.setTexture("_EdgeColor", &edge);
  UI_Wave2_Custom* wave = nullptr;
  load([&](Scene& s) {
    wave = image(s, "wave", &mat)->gameObject().addComponent<UI_Wave2_Custom>();
  });
  EXPECT_FALSE(mat.getTexture("_EdgeColor"));
  // The entry must still exist although its texture is empty: that tells an empty texture written
  // over the old one from an entry that was removed.
  EXPECT_TRUE(mat.textures().contains("_EdgeColor"));
  EXPECT_EQ(mat.getFloat("_FillAmount"), 0.546f);
  EXPECT_EQ(mat.getFloat("_EdgePower"), 3.35f);
  EXPECT_TRUE(mat.colors().contains("_Color"));
  // Wave1 writes this same name as a colour; here it must appear among the textures only.
  EXPECT_FALSE(mat.colors().contains("_EdgeColor"));
  EXPECT_EQ(keywordsOn(mat), "_DIR_UP");

  wave->EdgeColor = &edge;
  frame();
  EXPECT_EQ(mat.getTexture("_EdgeColor").get(), &edge);
}

// The order is the shaders' contract as much as the values: each frame the tint, the five wave
// floats, the edge, the edge band's two floats, then the direction keywords (all off, one on).
TEST_F(WaveDriverTest, BothDriversWriteInTheOrderOfTheirFields) {
  // _DIR_UP stands here twice: first turned off with the other three, then turned on as the
  // default direction. The 14 entries match the version count in the Wave1 test.
  const std::vector<std::string> order = {"_Color",      "_Height",    "_Speed",     "_Range",
                                          "_FillAmount", "_Lerp",      "_EdgeColor", "_EdgeWidth",
                                          "_EdgePower",  "_DIR_RIGHT", "_DIR_LEFT",  "_DIR_UP",
                                          "_DIR_BOTTOM", "_DIR_UP"};
  for (const char* shader : {"wave1", "wave2"}) {
    Material& mat = material(shader);
    load([&](Scene& s) {
      GameObject& go = image(s, "wave", &mat)->gameObject();
      // Wrapping one side in std::string compares the characters; two plain const char pointers
      // would compare addresses.
      if (shader == std::string("wave1")) go.addComponent<UI_Wave1_Custom>();
      else go.addComponent<UI_Wave2_Custom>();
    });
    // Watching begins after the load, so the writes made while loading stay out of the one-frame
    // list.
    watch(mat);
    frame();
    EXPECT_EQ(writes, order) << shader << ": a frame's writes, in order";
  }
}

// The value is a plain int so that a case can carry numbers that name no direction, such as 7 and
// -1. An empty string means that no keyword may be on.
struct DirectionCase {
  int value;
  const char* on;  // keywords on afterwards
};

// EffectsTest already brings the test base class, so only the parameter interface is added.
class WaveDirectionTest : public EffectsTest,
                          public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(WaveDirectionTest, ExactlyTheDirectionsKeywordIsOn) {
  Material& mat = material("wave1");
  for (const char* k : kKeywords) mat.enableKeyword(k);  // stale state from before
  UI_Wave1_Custom* wave = nullptr;
  load([&](Scene& s) {
    wave = image(s, "wave", &mat)->gameObject().addComponent<UI_Wave1_Custom>();
  });
  // All four keywords were on before the load, so this result needs the other three to have been
  // turned off, not just _DIR_UP turned on.
  EXPECT_EQ(keywordsOn(mat), "_DIR_UP");
  wave->WaveDirection = static_cast<UI_Wave1_Custom::Direction>(GetParam().value);
  frame();
  EXPECT_EQ(keywordsOn(mat), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, WaveDirectionTest,
    ::testing::Values(DirectionCase{0, "_DIR_UP"}, DirectionCase{1, "_DIR_BOTTOM"},
                      DirectionCase{2, "_DIR_LEFT"}, DirectionCase{3, "_DIR_RIGHT"},
                      DirectionCase{7, ""}, DirectionCase{-1, ""}),
    [](const auto& testCase) {
      // Test names must be unique and may hold only letters, digits and underscores, so the minus
      // sign is spelled out. Skipping the leading underscore gives "DIR_UP" for 0; 7 gives
      // "no_direction_7" and -1 gives "no_direction_minus_1".
      const int v = testCase.param.value;
      if (*testCase.param.on) return std::string(testCase.param.on + 1);
      return "no_direction_" + (v < 0 ? "minus_" + std::to_string(-v) : std::to_string(v));
    });

TEST_F(WaveDriverTest, SharedMaterialKeepsOnlyTheLastWritersDirection) {
  Material& mat = material("wave2");
  load([&](Scene& s) {
    // This 0.8 does not survive: the second driver writes the same material later in the frame,
    // replacing the value and turning off this driver's keyword.
    image(s, "up", &mat)->gameObject().addComponent<UI_Wave2_Custom>()->FillAmount = 0.8f;
    auto* right = image(s, "right", &mat)->gameObject().addComponent<UI_Wave2_Custom>();
    right->WaveDirection = UI_Wave2_Custom::Direction::RIGHT;
    right->FillAmount = 1.5f;  // outside the editing range, passed on as it is
    right->EdgeWidth = 0.1f;
  });
  EXPECT_EQ(keywordsOn(mat), "_DIR_RIGHT");
  EXPECT_EQ(mat.getFloat("_FillAmount"), 1.5f);
  EXPECT_EQ(mat.getFloat("_EdgeWidth"), 0.1f);
}

TEST_F(WaveDriverTest, WithoutAnImageNoKeywordIsTouched) {
  Material& mat = material("wave1");
  mat.enableKeyword("_DIR_LEFT");
  load([&](Scene& s) {
    // The driver sits on an object without an image, while the material belongs to another
    // object's image. The keyword switched on beforehand would go off if the driver reached that
    // material.
    s.createObject("bare")->addComponent<UI_Wave1_Custom>();
    image(s, "bystander", &mat);
  });
  EXPECT_EQ(keywordsOn(mat), "_DIR_LEFT");
  EXPECT_TRUE(mat.floats().empty());
}

TEST_F(WaveDriverTest, EditingRangesDifferOnlyInTheWaveHeight) {
  // These checks find properties by position, so reordering kProperties changes what they test.
  EXPECT_EQ(UI_Wave1_Custom::kProperties[0].range.max, 1);
  EXPECT_EQ(UI_Wave2_Custom::kProperties[0].range.max, 2);
  EXPECT_TRUE(UI_Wave1_Custom::kProperties[1].range.open());
  static_assert(UI_Wave1_Custom::kRunsInEditMode && UI_Wave2_Custom::kRunsInEditMode);
}

}  // namespace
}  // namespace tr::test
