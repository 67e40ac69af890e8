/*
 * Draws canvas elements with a real GL context and judges the result by pixels read back from the
 * screen. A shared fixture builds a scene with a camera and a canvas, lets the test add its images
 * or labels, and converts offsets in canvas reference units to screen pixels. The usual path is to
 * build, render, then sample a few points placed just inside and just outside an expected edge.
 * Tests that change an element or material afterwards render again before sampling, because the
 * helpers see only what was last drawn.
 */
#include <gtest/gtest.h>

#include "platform/render/shader_library.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/gl_fixture.h"

namespace tr::test {
namespace {

// The canvas's reference is 1080 x 1920; the test screen is a quarter of it.
constexpr float kScale = float(GlFixture::kWidth) / 1080.f;

class UiDrawing : public GlFixture {
 protected:
  // A canvas over a black scene; `fill` adds its elements.
  void buildUi(std::function<void(Scene&, Transform&)> fill) {
    // The canvas exists before `fill` runs, so elements have a parent to attach to. Tests keep
    // pointers set inside `fill` and use them once this returns, so the callback has to have run
    // by then.
    build([&](Scene& s) {
      addCamera(s, {0, 0, -5}, vec3(0));
      GameObject* canvas = s.createObject("Canvas");
      canvas->addComponent<Canvas>();
      fill(s, canvas->transform());
    });
  }
  // Positions are in the canvas's reference units: {540, 960} is half of 1080 x 1920 and so lands
  // on the screen's centre, where atCentre({0, 0}) samples. An element at x = 300 is therefore
  // found at offset -240. Creation order matters too, since later siblings cover earlier ones.
  static GameObject& element(Scene& s, Transform& parent, const std::string& name, vec2 refPos,
                             vec2 refSize) {
    GameObject* go = s.createObject(name, &parent);
    go->transform().setLocalPosition(vec3(refPos, 0));
    go->addComponent<UIRect>()->size = refSize;
    return *go;
  }
  // Screen pixel at an offset (in reference pixels) from the screen's centre.
  vec4 atCentre(vec2 refOffset) const {
    return pixel(vec2(kWidth, kHeight) * 0.5f + refOffset * kScale);
  }
  // Bright pixels inside a screen rectangle, with the mean x of them.
  int brightPixels(int x0, int y0, int x1, int y1, float* meanX = nullptr) const {
    // The upper bounds x1 and y1 are exclusive. Only the red channel is tested, so this suits
    // white glyphs on black but would also count pure red or yellow.
    int n = 0;
    double sx = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pixel(x, y).r > 0.7f) {
          ++n;
          sx += x;
        }
    // With no bright pixel the mean is -1, which avoids dividing by zero and cannot be mistaken
    // for a real column.
    if (meanX) *meanX = n ? float(sx / n) : -1;
    return n;
  }
};

// One fill setting with the points that must be drawn and those that must stay black. The points
// refer to the 800 x 800 image built by the test, so its edges lie 400 units from the centre.
struct FillCase {
  const char* name;
  Image::Fill fill;
  int origin;
  float amount;
  std::vector<vec2> lit, dark;  // offsets from the image's centre, reference pixels
  // GoogleTest finds this by argument lookup and prints the case's name in its output instead of
  // the raw bytes of the struct.
  friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class ImageFills : public UiDrawing, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFills, ShowOnlyTheFilledPart) {
  const FillCase& c = GetParam();
  buildUi([&](Scene& s, Transform& canvas) {
    auto* img = element(s, canvas, "Bar", {540, 960}, {800, 800}).addComponent<Image>();
    img->fill = c.fill;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
  });
  render();
  for (vec2 p : c.lit) EXPECT_GT(atCentre(p).r, 0.95f) << c.name << " at " << p.x << "," << p.y;
  for (vec2 p : c.dark) EXPECT_LT(atCentre(p).r, 0.05f) << c.name << " at " << p.x << "," << p.y;
}

// Sample points sit close to the expected cut. A quarter filled from the right covers x from 200
// to 400, so 250 is lit and 150 dark. For "radial most", 0.9 of a turn is 324 degrees clockwise
// from the bottom: {390, -390} lies at 315 and is lit, while {50, -350} lies at about 352 and is
// dark. "none" passes 0.3 to show that the amount is ignored without a fill mode.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFills,
    ::testing::Values(
        FillCase{"none", Image::Fill::None, 0, 0.3f, {{-350, -350}, {350, 350}}, {{-450, 0}}},
        FillCase{"left",
                 Image::Fill::Horizontal,
                 0,
                 0.5f,
                 {{-200, 0}, {-10, 300}},
                 {{10, 0}, {200, -300}}},
        FillCase{"right", Image::Fill::Horizontal, 1, 0.25f, {{250, 0}}, {{150, 0}, {-250, 0}}},
        FillCase{"bottom", Image::Fill::Vertical, 0, 0.75f, {{0, -300}, {0, 150}}, {{0, 250}}},
        FillCase{"top", Image::Fill::Vertical, 1, 0.5f, {{0, 200}}, {{0, -200}}},
        FillCase{"empty", Image::Fill::Horizontal, 0, 0.f, {}, {{-300, 0}, {0, 0}}},
        // Clockwise from the bottom: a quarter covers the bottom-left quadrant.
        FillCase{"radial quarter",
                 Image::Fill::Radial360,
                 0,
                 0.25f,
                 {{-200, -200}, {-300, -50}},
                 {{200, -200}, {-200, 200}, {200, 200}}},
        FillCase{"radial most",
                 Image::Fill::Radial360,
                 0,
                 0.9f,
                 {{-200, -200}, {-200, 200}, {200, 200}, {390, -390}},
                 {{50, -350}}},
        FillCase{"radial from top",
                 Image::Fill::Radial360,
                 2,
                 0.5f,
                 {{200, 200}, {200, -200}},
                 {{-200, 200}, {-200, -200}}}),
    [](const auto& testCase) {
      // GoogleTest does not accept spaces in generated test names, so "radial quarter" becomes
      // "radial_quarter". The names must also stay unique within the suite.
      std::string n = testCase.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(UiDrawing, LaterSiblingsDrawOnTopAndTintMultipliesTheSprite) {
  buildUi([&](Scene& s, Transform& canvas) {
    Texture& sprite = s.assets().create<Texture>("Half", 2, 1, vec4(1));
    sprite.setPixel(1, 0, vec4(0, 1, 0, 1));
    // Nearest filtering keeps the two texels from blending, so the front image is split sharply at
    // its centre: the white texel covers offsets -150 to 0 and the green one 0 to 150.
    sprite.filter = Texture::Filter::Nearest;
    auto* back = element(s, canvas, "Back", {540, 960}, {600, 600}).addComponent<Image>();
    back->color = {1, 0, 0, 1};
    auto* front = element(s, canvas, "Front", {540, 960}, {300, 300}).addComponent<Image>();
    front->sprite = sprite;
    front->color = {1, 1, 0, 1};
  });
  render();
  EXPECT_EQ(atCentre({-250, 0}), vec4(1, 0, 0, 1));  // only the back shows here
  vec4 left = atCentre({-100, 0}), right = atCentre({100, 0});
  EXPECT_GT(left.r, 0.95f);  // white texel times yellow
  EXPECT_GT(left.g, 0.95f);
  EXPECT_LT(right.r, 0.05f);  // green texel times yellow
  EXPECT_GT(right.g, 0.95f);
}

// A rounded panel stretched wide keeps its corner radius: only the corner texels are clear.
TEST_F(UiDrawing, NineSliceSpritesKeepTheirCorners) {
  Image* image = nullptr;
  buildUi([&](Scene& s, Transform& canvas) {
    Texture& panel = s.assets().create<Texture>("Panel", 64, 64);
    // Painting the rectangle also sets the texture's border, so the image needs no slicing setup
    // here. Stretched plainly to 1000 units, the 16-texel corner of this 64-texel sprite would
    // spread over 250.
    paintRoundedRect(panel, 16, vec4(1));
    image = element(s, canvas, "Panel", {540, 960}, {1000, 200}).addComponent<Image>();
    image->sprite = panel;
  });
  render();
  EXPECT_LT(atCentre({-498, -98}).r, 0.1f);  // the very corner is round
  EXPECT_GT(atCentre({-440, -96}).r, 0.9f);  // a stretched corner would still be clear here
  EXPECT_GT(atCentre({0, 0}).r, 0.95f);
  // A filled bar keeps its round start and is cut square at the fill edge.
  image->fill = Image::Fill::Horizontal;
  // Half of the 1000-unit width puts the cut at offset 0, hence the samples at -10 and 10.
  image->fillAmount = 0.5f;
  render();
  EXPECT_LT(atCentre({-498, -98}).r, 0.1f);
  EXPECT_GT(atCentre({-10, -96}).r, 0.9f);
  EXPECT_LT(atCentre({10, 0}).r, 0.05f);
}

TEST_F(UiDrawing, TextDrawsGlyphsAlignedInItsRect) {
  Text* label = nullptr;
  buildUi([&](Scene& s, Transform& canvas) {
    label = element(s, canvas, "Label", {540, 960}, {1000, 200}).addComponent<Text>();
    label->initialText("SCORE 42");
    label->fontSize = 100;
  });
  // The label's rectangle in screen pixels, from its 1000 x 200 reference size around the centre.
  // It bounds the counts below, so it must change along with the element's size.
  const int x0 = int(kWidth * 0.5f - 500 * kScale), x1 = int(kWidth * 0.5f + 500 * kScale);
  const int y0 = int(kHeight * 0.5f - 100 * kScale), y1 = int(kHeight * 0.5f + 100 * kScale);
  float centreX = 0, leftX = 0, rightX = 0;
  render();
  int lit = brightPixels(x0, y0, x1, y1, &centreX);
  EXPECT_GT(lit, 150);
  EXPECT_EQ(brightPixels(0, y1 + 2, kWidth, kHeight), 0);  // nothing outside its line
  EXPECT_NEAR(centreX, kWidth * 0.5f, 8);
  // Its outline: dark pixels around the white glyphs, darker than the black scene cannot show,
  // so check the outline against a grey background instead below.
  label->alignment = Text::Align::Left;
  render();
  brightPixels(x0, y0, x1, y1, &leftX);
  label->alignment = Text::Align::Right;
  render();
  brightPixels(x0, y0, x1, y1, &rightX);
  EXPECT_LT(leftX, centreX - 20);
  EXPECT_GT(rightX, centreX + 20);
  // Emptying a label that has already been drawn must remove its old glyphs, not merely leave them
  // unchanged.
  label->setText("");
  render();
  EXPECT_EQ(brightPixels(x0, y0, x1, y1), 0);
}

TEST_F(UiDrawing, TextOutlineShowsOnALightBackgroundAndBadUtf8StillDraws) {
  Text* label = nullptr;
  buildUi([&](Scene& s, Transform& canvas) {
    // Created before the label so that it lies behind it. Its grey of 0.6 falls between the two
    // thresholds used below, so the background counts as neither outline nor glyph.
    element(s, canvas, "Back", {540, 960}, {1080, 1920}).addComponent<Image>()->color = {0.6f, 0.6f,
                                                                                         0.6f, 1};
    label = element(s, canvas, "Label", {540, 960}, {1000, 200}).addComponent<Text>();
    // The byte 0xff never occurs in valid UTF-8. The test requires only that glyphs and outline
    // still appear, not what is drawn in its place.
    label->initialText("W\xff!");
    label->fontSize = 160;
    label->outlineColor = {0, 0, 0, 1};
  });
  render();
  int dark = 0, bright = 0;
  for (int y = kHeight / 2 - 30; y < kHeight / 2 + 30; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float r = pixel(x, y).r;
      dark += r < 0.2f;
      bright += r > 0.9f;
    }
  EXPECT_GT(dark, 40);
  EXPECT_GT(bright, 40);
}

// Effect shaders come from the library: material floats, colours and textures feed uniforms of
// the same names, and keywords select compiled variants.
TEST_F(UiDrawing, EffectShadersTakeMaterialPropertiesAndKeywordVariants) {
  // Library entries are registered by name through static calls rather than on the scene, so the
  // test removes them at the end. EXPECT checks do not leave the function on failure, which lets
  // those removals still run.
  ShaderLibrary::add("Test Variant",
                     "uniform float Level;\n"
                     "uniform vec4 _Tint;\n"
                     "void main() {\n"
                     "#ifdef _RED\n"
                     "  fragColor = vec4(Level, 0.0, 0.0, 1.0);\n"
                     "#else\n"
                     "  fragColor = vec4(0.0, 0.0, Level, 1.0) * _Tint;\n"
                     "#endif\n"
                     "}\n");
  ShaderLibrary::add("Test Edge",
                     "uniform sampler2D _EdgeColor;\n"
                     "void main() { fragColor = texture(_EdgeColor, vUV) * vColor; }\n");
  Material *variant = nullptr, *edge = nullptr;
  Image* edgeImage = nullptr;
  buildUi([&](Scene& s, Transform& canvas) {
    variant = &s.assets().create<Material>("Variant", "Test Variant");
    variant->setFloat("Level", 1);
    variant->setColor("_Tint", vec4(1));
    element(s, canvas, "Effect", {300, 960}, {400, 400}).addComponent<Image>()->material = *variant;
    edge = &s.assets().create<Material>("Edge", "Test Edge");
    edgeImage = element(s, canvas, "Edge", {780, 960}, {400, 400}).addComponent<Image>();
    edgeImage->material = *edge;
    edgeImage->color = {1, 1, 0, 1};
  });
  // Created after the scene is built, so this also covers giving a texture to a material already
  // in use by an image.
  Texture& red = engine.scene()->assets().create<Texture>("Red", 1, 1, vec4(1, 0, 0, 1));
  edge->setTexture("_EdgeColor", red);
  render();
  EXPECT_EQ(atCentre({-240, 0}), vec4(0, 0, 1, 1));
  EXPECT_EQ(atCentre({240, 0}), vec4(1, 0, 0, 1));  // red texture times yellow tint
  // The _RED branch ignores _Tint and writes Level to red only, so blue dropping to 0 shows that
  // the other variant is running.
  variant->enableKeyword("_RED");
  variant->setFloat("Level", 0.5f);
  edge->setTexture("_EdgeColor", Ref<Texture>());  // an empty texture reads as white
  render();
  vec4 v = atCentre({-240, 0});
  EXPECT_NEAR(v.r, 0.5f, 0.01f);
  EXPECT_EQ(v.b, 0);
  EXPECT_EQ(atCentre({240, 0}), vec4(1, 1, 0, 1));
  variant->disableKeyword("_RED");
  // Level is still 0.5 from the step above. The shader gives blue 0.5 with alpha 0.5, and blending
  // over black halves it to 0.25.
  variant->setColor("_Tint", vec4(1, 1, 1, 0.5f));
  render();
  EXPECT_NEAR(atCentre({-240, 0}).b, 0.25f, 0.01f);  // half alpha blended over black
  ShaderLibrary::remove("Test Variant");
  ShaderLibrary::remove("Test Edge");
}

// Covers two separate failures: source that cannot compile, and a name that was never registered.
// Each image has its own colour, different from the black scene, so an image that was skipped or
// lost its tint would fail the check.
TEST_F(UiDrawing, ABrokenOrUnknownEffectShaderDrawsAsAPlainImage) {
  ShaderLibrary::add("Test Broken", "this is not a shader");
  buildUi([&](Scene& s, Transform& canvas) {
    Material& broken = s.assets().create<Material>("Broken", "Test Broken");
    Material& unknown = s.assets().create<Material>("Unknown", "No Such Shader");
    auto* a = element(s, canvas, "A", {300, 960}, {400, 400}).addComponent<Image>();
    a->material = broken;
    a->color = {0, 1, 0, 1};
    auto* b = element(s, canvas, "B", {780, 960}, {400, 400}).addComponent<Image>();
    b->material = unknown;
    b->color = {1, 0, 1, 1};
  });
  render();
  EXPECT_EQ(atCentre({-240, 0}), vec4(0, 1, 0, 1));
  EXPECT_EQ(atCentre({240, 0}), vec4(1, 0, 1, 1));
  ShaderLibrary::remove("Test Broken");
}

}  // namespace
}  // namespace tr::test
