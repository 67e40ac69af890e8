// What the effects draw, read back from the renderer's own path (an image on a canvas, its
// material on the effect's shader, its driver writing the values, the GL renderer drawing it
// offscreen), checked as properties rather than against stored pictures: blurs lower the detail
// along their axis and keep it across; pixelations make blocks of the given size; the wave fill
// shows the share it is filled to and each direction fills its own way; opacity scales alpha;
// time moves the animated effects and only them, and wraps hourly; taps neither wrap to the
// opposite edge, nor seam where coordinates jump, nor darken a sprite's rim; every field acts
// across its range. Each check runs on desktop GL 3.3 and on GLES 3.0.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "effects/effect_catalogue.h"
#include "effects/effect_shaders.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/gl_fixture.h"

namespace tr::test {
namespace {

using Values = std::vector<std::pair<std::string, float>>;

// One frame's picture of the image: kSize square pixels, straight colour and alpha (found from
// the frame drawn over black and over white).
struct Shot {
  static constexpr int kSize = GlFixture::kWidth - 4;
  std::vector<vec4> px;
  vec4 at(int x, int y) const { return px[size_t(y) * kSize + size_t(x)]; }
  float alphaSum() const {
    float s = 0;
    for (vec4 p : px) s += p.a;
    return s;
  }
  // Mean squared step of brightness between neighbours along x (axis 0) or y (axis 1).
  float energy(int axis) const {
    double e = 0;
    for (int y = 0; y + axis < kSize; ++y)
      for (int x = 0; x + 1 - axis < kSize; ++x) {
        const vec4 a = at(x, y), b = axis == 0 ? at(x + 1, y) : at(x, y + 1);
        const float d = glm::dot(vec3(a - b), vec3(1.f / 3));
        e += double(d * d);
      }
    return float(e / double(kSize * kSize));
  }
  float meanDifference(const Shot& o) const {
    double d = 0;
    for (size_t i = 0; i < px.size(); ++i) d += glm::length(vec3(px[i] - o.px[i]));
    return float(d / double(px.size()));
  }
  float maxDifference(const Shot& o) const {
    float d = 0;
    for (size_t i = 0; i < px.size(); ++i) d = std::max(d, glm::length(vec3(px[i] - o.px[i])));
    return d;
  }
};

class EffectPixels : public GlFixture {
 protected:
  // An image the width of the screen over a transparent clear, drawing `effect` (null: the plain
  // picture) with its showcase values and then `values`.
  void show(const EffectInfo* effect, Texture& picture, const Values& values = {}) {
    effect_ = effect;
    const int index = engine.addScene("effect", [&](Scene& s) {
      registerEffectShaders();
      camera_ = &addCamera(s, {0, 0, -5}, vec3(0));
      GameObject* canvas = s.createObject("Canvas");
      canvas->addComponent<Canvas>();
      GameObject* go = s.createObject("Effect", &canvas->transform());
      go->transform().setLocalPosition(vec3(540, 960, 0));
      go->addComponent<UIRect>()->size = vec2(1080);
      image_ = go->addComponent<Image>();
      image_->sprite = &picture;
      driver_ = nullptr;
      if (!effect) return;
      Material& m = s.assets().create<Material>("Effect Material", std::string(effect->className));
      m.setMainTexture(&picture);
      image_->material = &m;
      driver_ = effect->add(*go);
      for (const ShowcaseValue& v : effect->showcase) effect->set(*driver_, v.field, v.value);
    });
    engine.loadScene(index);
    engine.runFrames(1);  // the load happens at the start of a frame
    for (const auto& [field, value] : values) set(field, value);
  }
  void set(const std::string& field, float value) {
    ASSERT_TRUE(effect_ && effect_->set(*driver_, field, FieldValue(value, 0, 0, 0))) << field;
  }
  // Runs `frames` frames (the drivers write), draws the last and reads the image back.
  Shot shoot(int frames = 1) {
    engine.runFrames(frames);
    const int y0 = kHeight / 2 - Shot::kSize / 2;
    auto read = [&](vec4 clear) {
      camera_->clearColor = clear;
      render();
      std::vector<vec4> out;
      for (int y = 0; y < Shot::kSize; ++y)
        for (int x = 0; x < Shot::kSize; ++x) out.push_back(pixel(2 + x, y0 + y));
      return out;
    };
    const std::vector<vec4> black = read(vec4(0, 0, 0, 1)), white = read(vec4(1));
    Shot s;
    for (size_t i = 0; i < black.size(); ++i) {
      const float a = std::clamp(1 - glm::dot(vec3(white[i] - black[i]), vec3(1.f / 3)), 0.f, 1.f);
      s.px.push_back(a > 0.004f ? vec4(glm::min(vec3(black[i]) / a, vec3(1)), a) : vec4(0));
    }
    return s;
  }
  Shot plain(Texture& picture) {
    show(nullptr, picture);
    return shoot();
  }

  Texture& picture(const std::string& name, const std::function<void(Texture&)>& paint) {
    return engine.assets().findOrCreate<Texture>(name, [&](Texture& t) {
      t.resize(256, 256);
      paint(t);
    });
  }
  Texture& stripes(bool vertical) {
    return picture(vertical ? "Vertical Stripes" : "Horizontal Stripes", [&](Texture& t) {
      paintStripes(t, 32, vec4(1), vec4(0, 0, 0, 1), vertical, 0);
    });
  }
  Texture& checker() {
    return picture("Checker", [](Texture& t) {
      paintChecker(t, 16, vec4(0.9f, 0.8f, 0.2f, 1), vec4(0.1f, 0.2f, 0.6f, 1));
    });
  }
  // Red rising to the right, green rising upwards: every spot a colour of its own.
  Texture& ramp() {
    return picture("Ramp", [](Texture& t) {
      t.generate([](float u, float v) { return vec4(u, v, 0.5f, 1); });
    });
  }

  const EffectInfo* effect_ = nullptr;
  Camera* camera_ = nullptr;
  Image* image_ = nullptr;
  EffectDriver* driver_ = nullptr;
};

// The same checks on desktop GL 3.3 and on GLES 3.0, the phone browser's API.
struct DesktopGl33 {
  static constexpr OffscreenGl::Api kApi = OffscreenGl::Api::DesktopCore33;
};
struct Gles30 {
  static constexpr OffscreenGl::Api kApi = OffscreenGl::Api::Es30;
};
template <class On>
class EffectPixelsOn : public EffectPixels {
 protected:
  static void SetUpTestSuite() { createContext(On::kApi); }
};
struct ApiName {
  template <class On>
  static std::string GetName(int) {
    return std::is_same_v<On, Gles30> ? "Gles30" : "DesktopGl33";
  }
};
using Apis = ::testing::Types<DesktopGl33, Gles30>;
TYPED_TEST_SUITE(EffectPixelsOn, Apis, ApiName);

const EffectInfo& effect(std::string_view name) {
  const EffectInfo* e = findEffect(name);
  if (!e) throw std::runtime_error("no effect " + std::string(name));
  return *e;
}

TYPED_TEST(EffectPixelsOn, BlursLowerTheDetailAlongTheirAxisAndKeepItAcross) {
  struct Case {
    const char* effect;
    Values values;
    int axis;  // 0: blurs along x
  };
  const Case cases[] = {
      {"MotionBlurFast", {{"Angle", 0}, {"Distance", 2}}, 0},
      {"MotionBlurFast", {{"Angle", 0.25f}, {"Distance", 2}}, 1},
      {"NoiseBlur_Horizontal", {}, 0},
      {"NoiseBlur_Vertical", {}, 1},
  };
  // Stripes across the axis carry its detail; stripes along it carry none to lose.
  const float acrossAxis[2] = {this->plain(this->stripes(true)).energy(0),
                               this->plain(this->stripes(false)).energy(1)};
  for (const Case& c : cases) {
    Texture& across = this->stripes(c.axis == 0);
    Texture& along = this->stripes(c.axis == 1);
    this->show(&effect(c.effect), across, c.values);
    const float blurred = this->shoot().energy(c.axis);
    EXPECT_LT(blurred, acrossAxis[c.axis] * 0.4f) << c.effect << " axis " << c.axis;
    this->show(&effect(c.effect), along, c.values);
    EXPECT_GT(this->shoot().energy(1 - c.axis), acrossAxis[1 - c.axis] * 0.9f)
        << c.effect << " axis " << c.axis;
  }
}

TYPED_TEST(EffectPixelsOn, PixelationsMakeBlocksOfTheGivenSize) {
  struct Case {
    const char* effect;
    Values values;
    int blocks;
  };
  const Case cases[] = {
      {"ShinyPixel", {{"Size", 8}, {"Value", 0}}, 8},
      {"ShinyPixel", {{"Size", 21}, {"Value", 0}}, 21},
      {"PixelExplosion", {{"Size", 12}, {"ExplosionValue", 0}}, 12},
  };
  for (const Case& c : cases) {
    this->show(&effect(c.effect), this->ramp(), c.values);
    const Shot s = this->shoot();
    for (int axis : {0, 1}) {
      // Runs of one colour along the middle line: as many as blocks, each as long as a block.
      std::vector<int> runs{1};
      for (int i = 1; i < Shot::kSize; ++i) {
        const int m = Shot::kSize / 2 + 3;
        const vec4 a = axis ? s.at(m, i - 1) : s.at(i - 1, m), b = axis ? s.at(m, i) : s.at(i, m);
        if (glm::length(vec3(a - b)) > 1.5f / 255) runs.push_back(0);
        ++runs.back();
      }
      EXPECT_EQ(int(runs.size()), c.blocks) << c.effect << " axis " << axis;
      const float block = float(GlFixture::kWidth) / float(c.blocks);
      for (size_t r = 1; r + 1 < runs.size(); ++r)  // the outer two are cut by the crop
        EXPECT_NEAR(float(runs[r]), block, 1.5f) << c.effect << " run " << r;
    }
  }
}

TYPED_TEST(EffectPixelsOn, WaveFillShowsItsShareAndEachDirectionFillsItsOwnWay) {
  // Which way the shown part grows as the fill amount rises: up, down, to the left, to the right.
  const vec2 grows[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  for (const char* wave : {"UI_Wave1", "UI_Wave2"}) {
    for (int direction = 0; direction < 4; ++direction) {
      vec2 centroid[2];
      const float amounts[2] = {0.3f, 0.7f};
      for (int k = 0; k < 2; ++k) {
        this->show(&effect(wave), this->checker(),
                   {{"Height", 0}, {"LearpRange", 0.002f}, {"FillAmount", amounts[k]}});
        this->set("WaveDirection", float(direction));
        const Shot s = this->shoot(2);
        float shown = 0;
        vec2 sum(0);
        for (int y = 0; y < Shot::kSize; ++y)
          for (int x = 0; x < Shot::kSize; ++x)
            if (s.at(x, y).a > 0.5f) {
              ++shown;
              sum += vec2(x, y);
            }
        const float share = shown / float(Shot::kSize * Shot::kSize);
        EXPECT_NEAR(share, amounts[k], 0.03f) << wave << " direction " << direction;
        centroid[k] = shown > 0 ? sum / shown / float(Shot::kSize) - 0.5f : vec2(0);
      }
      // The part shown starts at the far side and its middle moves the fill's way.
      EXPECT_LT(glm::dot(centroid[0], grows[direction]), -0.2f)
          << wave << " direction " << direction;
      EXPECT_GT(glm::dot(centroid[1] - centroid[0], grows[direction]), 0.15f)
          << wave << " direction " << direction;
    }
  }
}

TYPED_TEST(EffectPixelsOn, PinchDrawsTheMiddleSmallerAndFishEyeLarger) {
  // On the ramp a pixel's red and green tell where in the picture it was taken from: a pinch
  // takes each spot from further out (the middle shrinks), a fish-eye from nearer the middle.
  struct Case {
    const char* effect;
    Values values;
    float least, most;  // bounds on how far out the spot is taken, over how far out it is drawn
  };
  const Case cases[] = {
      {"Pinch", {{"Size", 1}}, 1.2f, 2},
      {"FishEye", {{"FishEyeUVSize1", 0.3f}}, 0.4f, 0.85f},
  };
  for (const Case& c : cases) {
    this->show(&effect(c.effect), this->ramp(), c.values);
    const Shot s = this->shoot();
    for (int k = 0; k < 8; ++k) {
      const float turn = 6.2831853f * float(k) / 8, drawnAt = 0.25f;
      const vec2 uv = vec2(0.5f) + drawnAt * vec2(std::cos(turn), std::sin(turn));
      const vec2 px = uv * float(GlFixture::kWidth) - 2.f;
      const vec4 colour = s.at(int(px.x), int(px.y));
      const float takenFrom = glm::length(vec2(colour.r, colour.g) - 0.5f);
      EXPECT_GT(takenFrom / drawnAt, c.least) << c.effect << " at " << k << "/8 of a turn";
      EXPECT_LT(takenFrom / drawnAt, c.most) << c.effect << " at " << k << "/8 of a turn";
    }
  }
}

TYPED_TEST(EffectPixelsOn, ThresholdSmoothingDrawsDarkAsBlackAndLightAsWhite) {
  // Grey rising to the right; around the threshold, a soft band as wide as the smoothing.
  Texture& grey = this->picture(
      "Grey Ramp", [](Texture& t) { t.generate([](float u, float) { return vec4(vec3(u), 1); }); });
  this->show(&effect("ThresholdSmooth"), grey, {{"Value", 0.5f}, {"Smooth", 0.2f}});
  const Shot s = this->shoot();
  float dark = 0, light = 0;
  int n = 0;
  for (int y = 0; y < Shot::kSize; y += 4)
    for (int x = 0; x < Shot::kSize / 6; ++x, ++n) {
      dark += glm::dot(vec3(s.at(x, y)), vec3(1.f / 3));
      light += glm::dot(vec3(s.at(Shot::kSize - 1 - x, y)), vec3(1.f / 3));
    }
  EXPECT_LT(dark / float(n), 0.05f) << "the dark sixth is drawn black, not as a negative";
  EXPECT_GT(light / float(n), 0.95f) << "the light sixth is drawn white, not as a negative";
}

TYPED_TEST(EffectPixelsOn, ImageOpacityScalesAlphaAndAtZeroNothingIsDrawn) {
  for (const EffectInfo& e : effectCatalogue()) {
    this->show(&e, this->checker());
    this->engine.setTimeScale(0);  // the same moment in every shot
    this->set("ImageOpacity", 1);
    const float full = this->shoot(2).alphaSum();
    const int draws = this->stats().drawCalls;
    ASSERT_GT(full, 0) << e.className;
    this->set("ImageOpacity", 0.5f);
    EXPECT_NEAR(this->shoot(2).alphaSum() / full, 0.5f, 0.02f) << e.className;
    this->set("ImageOpacity", 0);
    EXPECT_EQ(this->shoot(2).alphaSum(), 0) << e.className;
    EXPECT_EQ(this->stats().drawCalls, draws - 1) << e.className;
  }
}

TYPED_TEST(EffectPixelsOn, TimeMovesTheAnimatedEffectsAndOnlyThem) {
  const std::set<std::string> animated = {"AnimatedBurn_Custom",
                                          "AnimatedMovement_Custom",
                                          "AnimatedOffset_Custom",
                                          "DoodleDraw_Custom",
                                          "InfiniteZoom_Custom",
                                          "RoarDistortion_Custom",
                                          "Shake_Custom",
                                          "ShinyPixel_Custom",
                                          "SymbioseDistortion_Custom",
                                          "SymbioseDistortionFix_Custom",
                                          "UI_Wave1_Custom",
                                          "UI_Wave2_Custom"};
  for (const EffectInfo& e : effectCatalogue()) {
    this->show(&e, this->checker());
    if (e.className == "RoarDistortion_Custom")
      this->set("Speed", 0.5f);  // its default stands still
    const Shot early = this->shoot(10);
    const float moved = this->shoot(25).meanDifference(early);
    if (animated.count(std::string(e.className))) EXPECT_GT(moved, 0.01f) << e.className;
    else EXPECT_EQ(moved, 0) << e.className;
  }
}

TYPED_TEST(EffectPixelsOn, EffectTimeWrapsHourlySoItStaysPrecise) {
  this->show(&effect("Shake"), this->checker());
  auto at = [&](double seconds) {
    this->engine.time().time = seconds - 1.0 / 60;  // the next frame lands on `seconds`
    return this->shoot();
  };
  const Shot early = at(100), later = at(200), anHourOn = at(3700);
  EXPECT_GT(later.meanDifference(early), 0.01f);
  EXPECT_EQ(anHourOn.meanDifference(early), 0);
}

TYPED_TEST(EffectPixelsOn, TapsStayInsideTheImage) {
  // One colour along the top, another along the bottom: a tap that wraps past one edge brings
  // the other's colour into the outer rows.
  Texture& split = this->picture("Split", [](Texture& t) {
    t.generate([](float, float v) { return v < 0.5f ? vec4(0, 0, 1, 1) : vec4(1, 0, 0, 1); });
  });
  const Shot flat = this->plain(split);
  struct Case {
    const char* effect;
    Values values;
  };
  const Case cases[] = {
      {"NoiseBlur_Vertical", {{"DisplacementValue", 0.3f}}},
      {"MotionBlurFast", {{"Angle", 0.25f}, {"Distance", 8}}},
      {"Sharpness", {{"Angle", 0.25f}, {"Distance", 8}}},
      {"EmbossFull", {{"Angle", 0.25f}, {"Distance", 8}, {"GrayFade", 0}}},
  };
  for (const Case& c : cases) {
    this->show(&effect(c.effect), split, c.values);
    const Shot s = this->shoot();
    for (int row : {0, Shot::kSize - 1}) {
      float off = 0;
      for (int x = 0; x < Shot::kSize; ++x)
        off += glm::length(vec3(s.at(x, row) - flat.at(x, row)));
      EXPECT_LT(off / Shot::kSize, 0.03f) << c.effect << ": the far edge shows in row " << row;
    }
  }
}

TYPED_TEST(EffectPixelsOn, CoordinatesThatWrapOrJumpDrawNoSeams) {
  // Shifted by 0.3 with no zoom, the picture is the plain one rolled by 81 pixels, the column
  // where the coordinates wrap included.
  const Shot flat = this->plain(this->checker());
  this->show(&effect("Offset"), this->checker(),
             {{"X", 0.3f}, {"ZoomX", 1}, {"ZoomY", 1}, {"LerpFade", 1}});
  const Shot shifted = this->shoot();
  float worst = 0;
  const int roll = GlFixture::kWidth * 3 / 10;
  for (int y = 0; y < Shot::kSize; ++y)
    for (int x = 0; x < Shot::kSize; ++x) {
      // Where the plain picture has it; the two columns at each side of the screen that the crop
      // leaves out are of the same checker square as the one beside them.
      const int sx = std::clamp((x + 2 + roll) % GlFixture::kWidth - 2, 0, Shot::kSize - 1);
      worst = std::max(worst, glm::length(vec3(shifted.at(x, y) - flat.at(sx, y))));
    }
  EXPECT_LT(worst, 0.12f);
  // Within each block of a pixelation one colour: no line of another at the block borders.
  this->show(&effect("JpegCompressionStyle"), this->checker(), {{"Size", 16}, {"Compresion", 0}});
  const Shot blocks = this->shoot();
  EXPECT_LT(blocks.maxDifference(flat), 0.2f);
}

TYPED_TEST(EffectPixelsOn, BlurredSpriteEdgesKeepTheirColour) {
  // A red disc on transparent black: where the blur makes it part transparent, it stays red.
  Texture& disc = this->picture("Disc", [](Texture& t) {
    t.filter = Texture::Filter::Nearest;  // no filtering of the texture's own to blur the rim
    paintCircle(t, vec4(1, 0, 0, 1));
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x)
        if (t.pixel(x, y).a == 0) t.setPixel(x, y, vec4(0));
  });
  for (const char* blur : {"MotionBlurFast", "NoiseBlur_Horizontal"}) {
    this->show(&effect(blur), disc);
    const Shot s = this->shoot();
    int rim = 0;
    float red = 0;
    for (vec4 p : s.px)
      if (p.a > 0.1f && p.a < 0.9f) {
        ++rim;
        red += p.r;
      }
    EXPECT_GT(red / float(std::max(rim, 1)), 0.97f) << blur;
    EXPECT_GT(rim, 50) << blur;
  }
}

TYPED_TEST(EffectPixelsOn, EveryFieldActsAcrossItsEditingRange) {
  // Three values over the range, at one moment of time: each step must change the picture
  // somewhere. Not the ends: angles in turns give the same picture at -1, 0 and 1.
  for (const EffectInfo& e : effectCatalogue()) {
    for (const EffectField& f : e.fields) {
      if (f.kind != EffectField::Kind::Float || f.range.open() || f.name == "ImageOpacity")
        continue;
      this->show(&e, this->checker());
      if (e.className == "RoarDistortion_Custom") this->set("Speed", 0.5f);
      this->engine.runFrames(90);  // so speeds have had time to tell
      this->engine.setTimeScale(0);
      std::vector<Shot> shots;
      for (float t : {0.1f, 0.45f, 0.8f}) {
        this->set(std::string(f.name), f.range.min + (f.range.max - f.range.min) * t);
        shots.push_back(this->shoot(2));
      }
      EXPECT_GT(shots[1].maxDifference(shots[0]), 0.1f)
          << e.className << " " << f.name << " low half";
      EXPECT_GT(shots[2].maxDifference(shots[1]), 0.1f)
          << e.className << " " << f.name << " high half";
    }
  }
}

}  // namespace
}  // namespace tr::test
