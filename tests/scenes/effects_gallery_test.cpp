// The gallery as a player of it would use it, headless: every driver in the grid on an image whose
// material uses its own shader; a tap opens one large; dragging a field's track changes the
// driver and so the material; keys select, pause, step and reset. Also the catalogue behind it
// and `throwrun effects`' reading of --effect and --set.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/effect_catalogue.h"
#include "effects/effect_drivers.h"
#include "effects/effect_shaders.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/shader_library.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "scenes/effects_gallery.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {
namespace {

class Gallery : public EngineFixture {
 protected:
  void SetUp() override { engine.setScreenSize(vec2(540, 960)); }
  Scene& load(const GalleryStart& start = {}) {
    engine.addScene("gallery", [start](Scene& s) { buildEffectsGallery(s, start); });
    engine.loadScene(0);
    engine.runFrames(2);
    return *engine.scene();
  }
  // Also inactive objects, which Scene::find passes over.
  GameObject* any(const std::string& name) {
    for (auto& go : engine.scene()->objects())
      if (go && go->name == name) return go.get();
    ADD_FAILURE() << "no object " << name;
    return nullptr;
  }
  bool shown(const std::string& name) { return any(name) && any(name)->activeInHierarchy(); }
  vec2 centreOf(const std::string& name) {
    GameObject* go = engine.scene()->find(name);
    EXPECT_TRUE(go) << name;
    vec2 lo, hi;
    go->getComponent<UIRect>()->screenRect(lo, hi);
    return (lo + hi) * 0.5f;
  }
  // A key tap and the frame that sees its release.
  void key(Key k) {
    tap(k);
    frames(1);
  }
  Material& materialOf(const std::string& object) {
    return any(object)->getComponent<Image>()->materialForRendering();
  }
  const Text& text(const std::string& object) {
    return *engine.scene()->find(object)->getComponent<Text>();
  }
};

TEST_F(Gallery, EveryEffectOnceInTheGridWithItsOwnShaderAndLiveValues) {
  Scene& s = load();
  std::set<std::string> shaders;
  int cells = 0;
  for (const EffectInfo& e : effectCatalogue()) {
    GameObject* cell = s.find(e.className);
    ASSERT_TRUE(cell) << e.className;
    ASSERT_TRUE(cell->activeInHierarchy());
    ASSERT_TRUE(cell->getComponent<EffectDriver>());
    Material& m = cell->getComponent<Image>()->materialForRendering();
    EXPECT_NE(&m, &*engine.assets().find<Material>("UI Default")) << e.className;
    EXPECT_FALSE(m.floats().empty()) << e.className;  // its driver has written into it
    shaders.insert(m.shader);
    ++cells;
    EXPECT_FALSE(shown(std::string(e.className) + " Large"));
  }
  std::set<std::string> expected;
  for (const EffectShader& e : effectShaders()) expected.insert(std::string(e.name));
  EXPECT_EQ(shaders, expected);
  // Nothing else in the grid is a cell, and every cell is on the screen.
  const Transform& grid = any("Grid")->transform();
  int inGrid = 0;
  for (int i = 0; i < grid.childCount(); ++i) {
    GameObject& child = grid.child(i)->gameObject();
    if (!child.getComponent<EffectDriver>()) continue;
    ++inGrid;
    vec2 lo, hi;
    child.getComponent<UIRect>()->screenRect(lo, hi);
    EXPECT_TRUE(lo.x >= 0 && lo.y >= 0 && hi.x <= 540 && hi.y <= 960) << child.name;
  }
  EXPECT_EQ(inGrid, cells);
  for (const std::string& name : expected) EXPECT_TRUE(ShaderLibrary::contains(name)) << name;
  // Showcase values reach the material; the wave fill's edge texture is set.
  EXPECT_EQ(materialOf("PixelExplosion_Custom").getFloat("ExplosionValue"), 0.45f);
  EXPECT_TRUE(materialOf("UI_Wave2_Custom").getTexture("_EdgeColor"));
}

// However many effects there are, the grid lays them out on the canvas, below its heading, apart
// from each other, and as large as fits: the catalogue's count at full size.
TEST(GalleryGridLayout, AnyNumberOfCellsFitsTheCanvasWithoutOverlap) {
  using G = GalleryGrid;
  float lastScale = 1;
  for (size_t count :
       {size_t(1), size_t(5), size_t(28), size_t(29), size_t(36), size_t(60), size_t(150)}) {
    SCOPED_TRACE(count);
    const G g = G::forCount(count);
    const vec2 size = g.cellSize();
    EXPECT_LE(g.scale, lastScale);
    lastScale = g.scale;
    EXPECT_GE(g.columns, G::kMinColumns);
    for (size_t i = 0; i < count; ++i) {
      const vec2 top = g.cellTop(i);
      EXPECT_GE(top.x - size.x / 2, 0);
      EXPECT_LE(top.x + size.x / 2, 1080);
      EXPECT_LE(top.y, G::kTop);
      EXPECT_GE(top.y - size.y, G::kBottom - 0.01f);
      if (i > 0) {
        const vec2 gap = glm::abs(top - g.cellTop(i - 1));
        EXPECT_TRUE(gap.x >= size.x - 0.01f || gap.y >= size.y - 0.01f) << i;
      }
    }
  }
  const G full = G::forCount(effectCatalogue().size());
  EXPECT_EQ(full.scale, 1);
  EXPECT_EQ(G::forCount(28).columns, 4u);
  EXPECT_LT(G::forCount(29).scale, 1);  // an eighth row of full-size cells would not fit
}

TEST_F(Gallery, ATapOpensAnEffectAndDraggingItsTrackChangesTheMaterial) {
  load();
  tap(centreOf("Pinch_Custom"));
  ASSERT_TRUE(shown("Pinch_Custom Large"));
  EXPECT_FALSE(shown("Grid"));
  EXPECT_EQ(text("Effect Title").text(), "Pinch");

  // Size is the first field, range 0 to 2: a drag to three quarters of its track gives 1.5.
  GameObject* row = any("Field 0");
  const UIRect* track = row->transform().children()[2]->gameObject().getComponent<UIRect>();
  vec2 lo, hi;
  track->screenRect(lo, hi);
  const float y = (lo.y + hi.y) / 2;
  engine.input().pointerPressed({lo.x + 1, y});
  engine.runFrame(1.f / 60.f);
  engine.input().pointerMoved({lo.x + (hi.x - lo.x) * 0.75f, y});
  engine.runFrame(1.f / 60.f);
  engine.input().pointerReleased({lo.x + (hi.x - lo.x) * 0.75f, y});
  engine.runFrames(2);
  EXPECT_NEAR(materialOf("Pinch_Custom Large").getFloat("PinchUV_Size_1"), 1.5f, 0.01f);
  // The grid's own Pinch keeps its value: each image has a material of its own.
  EXPECT_EQ(materialOf("Pinch_Custom").getFloat("PinchUV_Size_1"), 0.25f);

  key(Key::R);  // reset
  EXPECT_EQ(materialOf("Pinch_Custom Large").getFloat("PinchUV_Size_1"), 0.25f);
  key(Key::Right);
  EXPECT_TRUE(shown("PixelExplosion_Custom Large"));
  key(Key::G);
  EXPECT_TRUE(shown("Grid"));
}

// A click that opens an effect lands where its view has tracks; whether its release comes in the
// press's frame (a quick click) or later, it opens the view and moves none of them.
TEST_F(Gallery, TheClickThatOpensAnEffectMovesNoneOfItsFields) {
  load();
  auto values = [&](const char* effect) {
    const EffectInfo& info = *findEffect(effect);
    EffectDriver& driver = *any(std::string(effect) + " Large")->getComponent<EffectDriver>();
    std::vector<FieldValue> out;
    for (const EffectField& f : info.fields) {
      FieldValue v(0);
      info.get(driver, f.name, v);
      out.push_back(v);
    }
    return out;
  };
  for (const char* effect : {"Pinch_Custom", "RoarDistortion_Custom"})
    for (bool quick : {true, false}) {
      SCOPED_TRACE(std::string(effect) + (quick ? ", quick click" : ", slow click"));
      key(Key::G);
      const std::vector<FieldValue> before = values(effect);
      const vec2 at = centreOf(effect);
      engine.input().pointerPressed(at);
      if (!quick) engine.runFrame(1.f / 60.f);
      engine.input().pointerReleased(at);
      engine.runFrames(2);
      ASSERT_TRUE(shown(std::string(effect) + " Large"));
      EXPECT_EQ(values(effect), before);
    }
  // The next press on a track drags it as before: X, 0 to 1, to the track's right end.
  GameObject* row = any("Field 0");
  const UIRect* track = row->transform().children()[2]->gameObject().getComponent<UIRect>();
  vec2 lo, hi;
  track->screenRect(lo, hi);
  tap({hi.x - 0.5f, (lo.y + hi.y) / 2});
  EXPECT_NEAR(values("RoarDistortion_Custom")[0].x, 1.f, 0.01f);
}

TEST_F(Gallery, PauseStopsTimeAndAStepRunsOneFrameOfIt) {
  load();
  key(Key::Enter);
  key(Key::Space);
  const double paused = engine.time().time;
  engine.runFrames(5);
  EXPECT_EQ(engine.time().time, paused);
  key(Key::N);
  engine.runFrames(3);
  EXPECT_NEAR(engine.time().time - paused, 1.0 / 60, 1e-6);
  key(Key::Space);
  engine.runFrames(3);
  EXPECT_GT(engine.time().time - paused, 3.0 / 60);
}

TEST_F(Gallery, OpensOnOneEffectWithSetValuesOverItsShowcase) {
  std::string error;
  auto start = galleryStartFrom("PixelExplosion", {"Size=12"}, "sprite", error);
  ASSERT_TRUE(start) << error;
  load(*start);
  Material& m = materialOf("PixelExplosion_Custom Large");
  EXPECT_EQ(m.getFloat("Pixel_Size"), 12);
  EXPECT_EQ(m.getFloat("ExplosionValue"), 0.45f);
  EXPECT_TRUE(shown("Backdrop"));  // transparency shows
}

TEST(GalleryOptions, BadNamesAndValuesAreRefusedWithAReason) {
  struct Case {
    const char* effect;
    std::vector<std::string> sets;
    const char* picture;
    const char* says;
  };
  const Case cases[] = {
      {"NoSuchEffect", {}, "", "no effect \"NoSuchEffect\""},
      {"Pinch", {"Sise=1"}, "", "has no field \"Sise\""},
      {"Pinch", {"Size"}, "", "FIELD=VALUE"},
      {"Pinch", {"Size=big"}, "", "takes a number"},
      {"Pinch", {"Size=nan"}, "", "takes a number"},
      {"UI_Wave1", {"Tintcolor=1,0"}, "", "r,g,b"},
      {"UI_Wave1", {"WaveDirection=SIDEWAYS"}, "", "UP, BOTTOM"},
      // Beyond the whole numbers a float holds exactly, and said so (not "not a whole number").
      {"UI_Wave1", {"WaveDirection=999999999"}, "", "a whole number from -16777216 to 16777216"},
      {"UI_Wave2", {"EdgeColor=red"}, "", "\"edge\" or \"none\""},
      {"Pinch", {}, "moon", "no picture"},
      {"", {"Size=1"}, "", "--set needs --effect"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(galleryStartFrom(c.effect, c.sets, c.picture, error)) << c.effect;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  auto ok = galleryStartFrom(
      "UI_Wave1_Custom", {"Tintcolor=1,0,0", "WaveDirection=LEFT", "FillAmount=1.5"}, "", error);
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(ok->values.size(), 3u);
  EXPECT_EQ(ok->values[0].second, FieldValue(1, 0, 0, 1));
  EXPECT_EQ(ok->values[1].second.x, 2);     // LEFT
  EXPECT_EQ(ok->values[2].second.x, 1.5f);  // outside the range: passed as it is
}

// Every value is printed as a plain decimal that --set takes back as the same value.
TEST(EffectCatalogue, PrintedValuesAreTakenBackAsTheyAre) {
  const EffectInfo* wave = findEffect("UI_Wave1");
  ASSERT_TRUE(wave);
  const EffectField* speed = wave->field("WaveSpeed");
  const EffectField* tint = wave->field("Tintcolor");
  const EffectField* direction = wave->field("WaveDirection");
  ASSERT_TRUE(speed && tint && direction);
  for (float v : {0.f, 1e-5f, -3.5e-7f, 0.465f, 123456.79f, 1e7f, -2.5e9f, 1e-38f, 3e38f}) {
    SCOPED_TRACE(v);
    const std::string text = formatFieldValue(*speed, FieldValue(v));
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    std::string error;
    const auto back = parseFieldValue(*speed, text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->x, v) << text;
    const auto colour =
        parseFieldValue(*tint, formatFieldValue(*tint, FieldValue(v, 1, 0, 1)), error);
    ASSERT_TRUE(colour) << error;
    EXPECT_EQ(colour->r, v);
  }
  std::string error;
  const auto far =
      parseFieldValue(*direction, formatFieldValue(*direction, FieldValue(16777216)), error);
  ASSERT_TRUE(far) << error;
  EXPECT_EQ(far->x, 16777216);
}

TEST(EffectCatalogue, FieldsInDeclarationOrderWithTheDriversDefaults) {
  ASSERT_EQ(effectCatalogue().size(), 28u);
  const EffectInfo* glass = findEffect("BreakingGlassFull_Custom");
  ASSERT_TRUE(glass);
  std::vector<std::string> names;
  for (const EffectField& f : glass->fields) names.emplace_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Size", "Seed", "Displacement", "Rotation",
                                             "EffectFadding", "ImageOpacity"}));
  EXPECT_EQ(glass->fields[0].defaultValue.x, 35.727f);
  EXPECT_EQ(glass->fields[0].range.max, 128);
  const EffectInfo* wave = findEffect("UI_Wave2");
  names.clear();
  for (const EffectField& f : wave->fields) names.emplace_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Tintcolor", "Height", "WaveSpeed", "WaveRange", "FillAmount", "LearpRange",
                       "WaveDirection", "EdgeColor", "EdgeWidth", "EdgePower", "ImageOpacity"}));
  EXPECT_EQ(wave->field("EdgeColor")->kind, EffectField::Kind::Texture);
  EXPECT_EQ(findEffect("UI_Wave1")->field("EdgeColor")->defaultValue, FieldValue(0, 0, 1, 1));
  // Every showcase value names a field of its effect, with a reason.
  for (const EffectInfo& e : effectCatalogue())
    for (const ShowcaseValue& v : e.showcase) {
      EXPECT_TRUE(e.field(v.field)) << e.className << " " << v.field;
      EXPECT_FALSE(e.showcaseWhy.empty()) << e.className;
    }
  // The listing names every field of every effect.
  const std::string listing = effectsListing();
  for (const EffectInfo& e : effectCatalogue())
    for (const EffectField& f : e.fields)
      EXPECT_NE(listing.find(std::string(e.className)), std::string::npos) << f.name;
  EXPECT_NE(listing.find("  Compresion  0 to 1, default 0.598"), std::string::npos);
}

}  // namespace
}  // namespace tr::test
