// The 26 float drivers: what they write, in which order, into which material, and when not.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "effects/effect_drivers.h"
#include "tests/effects/effects_fixture.h"

namespace tr::test {
namespace {

// A driver seen through its property table: names in write order, and where each field lives.
struct Probe {
  Component* driver = nullptr;
  // Filled by addDriver in the order of the driver's table, so that it can be compared one to one
  // with the names of DriverCase::defaults.
  std::vector<std::string> names;
  // Addresses inside the live component, not copies of its values. The scene object owns the
  // component, so they hold only while it exists; the tests compare their positions and read
  // nothing through them.
  std::vector<const float*> fields;
  // Kept apart from the table's fields because opacity goes to the image's alpha and not to a
  // material property.
  const float* opacity = nullptr;
};

// Each instantiation is a plain function of one signature, whatever the driver type, which is what
// lets kDrivers hold them all as pointers in one array.
template <class D>
Probe addDriver(GameObject& go) {
  D* d = go.addComponent<D>();
  Probe p{d, {}, {}, &d->ImageOpacity};
  // The table belongs to the class, not to the object: a row holds a pointer to a member, and
  // applying it to `d` gives that field's address in this one component. Rows are taken in table
  // order, which the tests rely on.
  for (const auto& row : D::properties()) {
    p.names.emplace_back(row.property);
    p.fields.push_back(&(d->*row.field));
  }
  return p;
}

using Writes = std::vector<std::pair<std::string, float>>;

struct DriverCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  Probe (*add)(GameObject&);
  Writes defaults;  // property and default, in write order
};

// The expected names and values are spelled out here and not read from the drivers' own tables;
// otherwise a changed default or a reordered row would agree with itself and pass. A row must list
// its properties in write order, since the same list serves the checks of values, of table order
// and of a frame's writes.
const DriverCase kDrivers[] = {
    {"AnimatedBurn",
     addDriver<AnimatedBurn_Custom>,
     {{"_AnimatedBurn_Offset", 0}, {"_AnimatedBurn_Fade", 1}, {"_AnimatedBurn_Speed", 0.465f}}},
    {"AnimatedMovement",
     addDriver<AnimatedMovement_Custom>,
     {{"AnimatedMouvementUV_X_1", 0.268f},
      {"AnimatedMouvementUV_Y_1", 0.554f},
      {"AnimatedMouvementUV_Speed_1", 0.239f},
      {"_LerpUV_Fade_1", 1}}},
    {"AnimatedOffset",
     addDriver<AnimatedOffset_Custom>,
     {{"AnimatedOffsetUV_X_1", 0.211f},
      {"AnimatedOffsetUV_Y_1", 0.211f},
      {"AnimatedOffsetUV_ZoomX_1", 2.205f},
      {"AnimatedOffsetUV_ZoomY_1", 2.591f},
      {"AnimatedOffsetUV_Speed_1", 0.1f},
      {"_LerpUV_Fade_1", 1}}},
    {"BreakingGlassFull",
     addDriver<BreakingGlassFull_Custom>,
     {{"Glass_Size", 35.727f},
      {"Glass_Seed", 1},
      {"Glass_Displacement", 0.3f},
      {"Glass_Rotation", -0.378f},
      {"Effect_Fading", 1}}},
    {"BreakingGlass",
     addDriver<BreakingGlass_Custom>,
     {{"Break_Size", 5.714f}, {"Break_Seed", 1.322f}, {"Break_Value", -0.139f}}},
    {"BreakingMirror", addDriver<BreakingMirror_Custom>, {{"Displacement_Value", 0.022f}}},
    {"DoodleDraw",
     addDriver<DoodleDraw_Custom>,
     {{"DoodleUV_Size_1", 7}, {"DoodleUV_Frame_1", 5}, {"_LerpUV_Fade_1", 0.445f}}},
    {"EmbossFull",
     addDriver<EmbossFull_Custom>,
     {{"_EmbossFull_Angle_1", 0},
      {"_EmbossFull_Distance_1", 0.3f},
      {"_EmbossFull_Intensity_1", 1},
      {"_EmbossFull_grayfade_1", 1},
      {"_EmbossFull_original_1", 1}}},
    {"FishEye", addDriver<FishEye_Custom>, {{"FishEyeUV_Size_1", 0.185f}, {"Effect_Fade", 1}}},
    {"InfiniteZoom",
     addDriver<InfiniteZoom_Custom>,
     {{"AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Zoom_1", 1},
      {"AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosX_1", 0},
      {"AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_PosY_1", 0},
      {"AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Intensity_1", 1},
      {"AnimatedInfiniteZoomUV_AnimatedInfiniteZoomUV_Speed_1", 1}}},
    {"InsideDistortion",
     addDriver<InsideDistortion_Custom>,
     {{"Inside_Distance", 0.3f}, {"Inside_Rotation", -0.099f}, {"Inside_Fade", 1}}},
    {"JpegCompressionStyle",
     addDriver<JpegCompressionStyle_Custom>,
     {{"PixelUV_Size_1", 32}, {"_Jpeg_Compression_1", 0.598f}}},
    {"Kaleidoscope",
     addDriver<Kaleidoscope_Custom>,
     {{"KaleidoscopeUV_PosX_1", 0.5f},
      {"KaleidoscopeUV_PosY_1", 0.5f},
      {"KaleidoscopeUV_Number_1", 1},
      {"Effect_Fade", 1}}},
    {"MotionBlurFast",
     addDriver<MotionBlurFast_Custom>,
     {{"_MotionBlurFast_Angle_1", 0}, {"_MotionBlurFast_Distance_1", 1}}},
    {"NoiseBlurHorizontal",
     addDriver<NoiseBlur_Horizontal_Custom>,
     {{"Displacement_Value", 0.144f}}},
    {"NoiseBlurVertical", addDriver<NoiseBlur_Vertical_Custom>, {{"Displacement_Value", 0.144f}}},
    {"Offset",
     addDriver<Offset_Custom>,
     {{"OffsetUV_X_1", 0},
      {"OffsetUV_Y_1", 0},
      {"OffsetUV_ZoomX_1", 1},
      {"OffsetUV_ZoomY_1", 1},
      {"_LerpUV_Fade_1", 1}}},
    {"Pinch", addDriver<Pinch_Custom>, {{"PinchUV_Size_1", 0.25f}, {"Effect_Fade", 1}}},
    {"PixelExplosion",
     addDriver<PixelExplosion_Custom>,
     {{"Pixel_Size", 79}, {"ExplosionValue", 1}}},
    {"RoarDistortion",
     addDriver<RoarDistortion_Custom>,
     {{"PosX", 0.5f},
      {"PosY", 0.5f},
      {"Size", 1},
      {"LineSize", 1},
      {"Speed", 0},
      {"Roar_Intensity", 0.022f}}},
    {"Shake",
     addDriver<Shake_Custom>,
     {{"Offset_X", 0},
      {"Offset_Y", 0.004f},
      {"Intensity_X", 1},
      {"Intensity_Y", 1},
      {"Speed", 0.161f}}},
    {"Sharpness",
     addDriver<Sharpness_Custom>,
     {{"_Sharpness_Angle_1", 0.25f},
      {"_Sharpness_Distance_1", 2.257f},
      {"_Sharpness_Intensity_1", 0.279f},
      {"_Sharpness_Fade_1", 1},
      {"_Sharpness_original_1", 1}}},
    {"ShinyPixel",
     addDriver<ShinyPixel_Custom>,
     {{"Pixel_Size", 22}, {"Displacement_Value", 0.3f}}},
    {"SymbioseDistortionFix",
     addDriver<SymbioseDistortionFix_Custom>,
     {{"Symbiose_Distance", 0.215f}, {"Symbiose_Position", -0.249f}, {"Effect_Fading", 1}}},
    {"SymbioseDistortion",
     addDriver<SymbioseDistortion_Custom>,
     {{"Symbiose_Distance", 0.215f}, {"Symbiose_Position", -0.249f}, {"Effect_Fading", 1}}},
    {"ThresholdSmooth",
     addDriver<ThresholdSmooth_Custom>,
     {{"_ThresholdSmooth_Value_1", 0.5f}, {"_ThresholdSmooth_Smooth_1", 0.5f}}},
};

class FloatDriverDefaults : public EffectsTest, public ::testing::WithParamInterface<DriverCase> {};

// Loading runs the first frame, so the values are checked after one round of writes; a second,
// watched frame then shows that the round repeats in full.
TEST_P(FloatDriverDefaults, WritesItsDefaultsInDeclarationOrderEveryFrame) {
  const DriverCase& c = GetParam();
  Material& mat = material();
  Probe probe;
  Image* img = nullptr;
  load([&](Scene& s) {
    // Four different components, so that a swapped or overwritten channel would show, and an alpha
    // of 0.5 that differs from the default opacity of 1.
    img = image(s, "fx", &mat, vec4(0.2f, 0.3f, 0.4f, 0.5f));
    probe = c.add(img->gameObject());
  });

  // The alpha becomes ImageOpacity (1); the colour stays.
  EXPECT_EQ(img->color, vec4(0.2f, 0.3f, 0.4f, 1));

  // Exactly the listed properties, with their defaults.
  Writes written(mat.floats().begin(), mat.floats().end());
  // A copy, because c.defaults must keep its write order for the checks further down.
  Writes expected = c.defaults;
  // The comparison relies on floats() giving its entries in name order. For AnimatedMovement the
  // write order X, Y, Speed, _LerpUV_Fade_1 becomes Speed, X, Y, _LerpUV_Fade_1, the underscore
  // sorting after capital letters.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);

  // The table, which drives the writes, follows the listed order, and the fields stand in that
  // order in the class with ImageOpacity last.
  std::vector<std::string> names;
  for (auto& [name, value] : c.defaults) names.push_back(name);
  EXPECT_EQ(probe.names, names);
  // Members declared later lie at higher addresses within one object, so rising addresses prove
  // the declaration order. A driver with a single property, such as BreakingMirror, has no pair to
  // compare and skips the loop.
  for (size_t i = 1; i < probe.fields.size(); ++i) EXPECT_LT(probe.fields[i - 1], probe.fields[i]);
  EXPECT_LT(probe.fields.back(), probe.opacity);

  // Every property is written again each frame, changed or not, in the listed order.
  uint64_t before = mat.version();
  // Started only after loading, so the list holds the writes of the one frame below and none of
  // the first frame's.
  watch(mat);
  frame();
  // The version rises by one for each write even when the value is the same: AnimatedBurn, with
  // three properties, must raise it by exactly 3.
  EXPECT_EQ(mat.version() - before, c.defaults.size());
  EXPECT_EQ(writes, names) << "a frame's writes, in order";
}

INSTANTIATE_TEST_SUITE_P(AllFloatDrivers, FloatDriverDefaults, ::testing::ValuesIn(kDrivers),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

using FloatDriverTest = EffectsTest;

TEST_F(FloatDriverTest, OpacityReplacesOnlyTheAlpha) {
  Image* img = nullptr;
  load([&](Scene& s) {
    img = image(s, "fx", &material(), vec4(1, 0, 0, 1));
    // Set while the scene is being built, before the first frame, so the very first write already
    // uses 0.25.
    img->gameObject().addComponent<Pinch_Custom>()->ImageOpacity = 0.25f;
  });
  EXPECT_EQ(img->color, vec4(1, 0, 0, 0.25f));

  // Public: callable from outside between frames.
  auto* pinch = img->getComponent<Pinch_Custom>();
  pinch->ImageOpacity = 0.75f;
  // The whole colour is replaced, alpha included, so the 0.75 expected below can come only from
  // the direct call, as no frame runs in between.
  img->color = vec4(0, 1, 0, 0);
  pinch->SetOpacity();
  EXPECT_EQ(img->color, vec4(0, 1, 0, 0.75f));
}

TEST_F(FloatDriverTest, ValuesOutsideTheEditingRangePassUnchanged) {
  Material& mat = material();
  load([&](Scene& s) {
    auto* shake = image(s, "fx", &mat)->gameObject().addComponent<Shake_Custom>();
    shake->X = 0.2f;
    shake->IntensityY = -40;
    // Pins the upper bound of the first row, the one for X, so that the 0.2 above is sure to lie
    // outside the range.
    EXPECT_EQ(Shake_Custom::kProperties[0].range.max, 0.05f);
  });
  EXPECT_EQ(mat.getFloat("Offset_X"), 0.2f);
  EXPECT_EQ(mat.getFloat("Intensity_Y"), -40);
  // The one bound on record for the zoom speed excludes its default, so it is offered open.
  EXPECT_TRUE(InfiniteZoom_Custom::kProperties[4].range.open());
}

// The drivers write in the order they were created, each over the one before. Size goes 0.5, then
// 1.5. Effect_Fade is shared by different driver types: both Pinch drivers write their default 1,
// FishEye 0.2 and Kaleidoscope 0.7, which stays.
TEST_F(FloatDriverTest, DriversSharingAMaterialLeaveTheLastWritersValue) {
  Material& mat = material();
  Image *a = nullptr, *b = nullptr;
  load([&](Scene& s) {
    a = image(s, "a", &mat);
    b = image(s, "b", &mat);
    a->gameObject().addComponent<Pinch_Custom>()->Size = 0.5f;
    b->gameObject().addComponent<Pinch_Custom>()->Size = 1.5f;
    image(s, "c", &mat)->gameObject().addComponent<FishEye_Custom>()->EffectFade = 0.2f;
    image(s, "d", &mat)->gameObject().addComponent<Kaleidoscope_Custom>()->EffectFade = 0.7f;
  });
  EXPECT_EQ(mat.getFloat("PinchUV_Size_1"), 1.5f);
  EXPECT_EQ(mat.getFloat("Effect_Fade"), 0.7f);
  // No private copies: both images draw with the one material.
  EXPECT_EQ(&a->materialForRendering(), &mat);
  EXPECT_EQ(&b->materialForRendering(), &mat);
}

TEST_F(FloatDriverTest, ImagesWithoutAMaterialShareTheDefaultOne) {
  Image *driven = nullptr, *other = nullptr;
  load([&](Scene& s) {
    driven = image(s, "driven", nullptr);
    driven->gameObject().addComponent<ThresholdSmooth_Custom>()->Value = 0.9f;
    other = image(s, "other", nullptr);
  });
  // The driver's default is 0.5, so 0.9 seen through the other image shows that the tuned value
  // went into the shared material.
  EXPECT_EQ(other->materialForRendering().getFloat("_ThresholdSmooth_Value_1"), 0.9f);
}

// The driver must ask the image for its material at each write; one remembered from the first
// frame would send the new value to the wrong place.
TEST_F(FloatDriverTest, AMaterialSwappedOnTheImageGetsTheNextWrite) {
  Material& first = material();
  Material& second = material();
  Image* img = nullptr;
  load([&](Scene& s) {
    img = image(s, "fx", &first);
    img->gameObject().addComponent<BreakingMirror_Custom>();
  });
  img->material = &second;
  img->getComponent<BreakingMirror_Custom>()->Displacement_Value = -0.1f;
  frame();
  EXPECT_EQ(second.getFloat("Displacement_Value"), -0.1f);
  // The old material keeps what the first frame wrote, the default 0.022: a swap neither resets
  // nor clears it.
  EXPECT_EQ(first.getFloat("Displacement_Value"), 0.022f);
}

TEST_F(FloatDriverTest, DisabledDriverFreezesItsValuesAndResumesWhenEnabled) {
  Material& mat = material();
  Image* img = nullptr;
  load([&](Scene& s) {
    img = image(s, "fx", &mat);
    img->gameObject().addComponent<Sharpness_Custom>();
  });
  auto* sharp = img->getComponent<Sharpness_Custom>();
  sharp->setEnabled(false);
  // Changed while disabled, to show below that the fields can be edited without reaching the
  // material or the image.
  sharp->Intensity = 2;
  sharp->ImageOpacity = 0;
  uint64_t version = mat.version();
  frame();
  // Stricter than comparing values, since writing the same number again would also raise the
  // version.
  EXPECT_EQ(mat.version(), version);
  EXPECT_EQ(mat.getFloat("_Sharpness_Intensity_1"), 0.279f);
  EXPECT_EQ(img->color.a, 1);

  // Enabling is followed by a frame before the checks, and that frame delivers both values set
  // during the pause.
  sharp->setEnabled(true);
  frame();
  EXPECT_EQ(mat.getFloat("_Sharpness_Intensity_1"), 2);
  EXPECT_EQ(img->color.a, 0);
}

TEST_F(FloatDriverTest, WithoutAnImageNothingIsWritten) {
  Material& mat = material();
  Image* bystander = nullptr;
  load([&](Scene& s) {
    // An object with no Image beside the driver: it has neither a material to write into nor a
    // colour to change, and must get through its frames without either.
    s.createObject("bare")->addComponent<BreakingGlassFull_Custom>();
    bystander = image(s, "bystander", &mat);
  });
  frame();
  EXPECT_TRUE(mat.floats().empty());
  EXPECT_EQ(bystander->color, vec4(1));
  // The shared default material was not even created, so a driver without an image does not fall
  // back on it. The bystander has a material of its own so that it does not call for the default
  // one.
  EXPECT_EQ(engine.assets().find<Material>("UI Default"), nullptr);
}

}  // namespace
}  // namespace tr::test
