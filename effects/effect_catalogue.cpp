/*
 * Turns effect drivers into rows of plain data, so that tools can find one by name, add it to an
 * object and edit its fields as text. The rows are built once, on the first call of
 * effectCatalogue: describe reads the defaults from a temporary driver and stores pointers to the
 * Access functions for that class. An edit goes from text through parseFieldValue to a FieldValue
 * and then through the row's set into the driver; get and formatFieldValue lead back. These four
 * steps share one encoding per field kind, so a change to how a kind uses the vec4 has to be made
 * in all of them.
 */
#include "effects/effect_catalogue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "effects/effect_drivers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/number_text.h"
#include "platform/render/texture.h"

namespace tr {

namespace {

// The position in this array is the direction's number: "LEFT" parses to 2 and 2 prints as "LEFT".
// Reordering the names would change what existing numbers mean.
constexpr std::string_view kDirections[] = {"UP", "BOTTOM", "LEFT", "RIGHT"};

// Field access shared by every class: the float table, ImageOpacity, and for the wave fills the
// colour, direction and edge fields that the table does not hold.
template <class D>
struct Access {
  static EffectDriver* add(GameObject& go) { return go.addComponent<D>(); }

  // The float field of that name on `d` (const or not), or null.
  template <class Self>
  static auto* floatField(Self& d, std::string_view name) {
    using Result = decltype(&d.ImageOpacity);
    // Handled by hand because ImageOpacity goes to the image's tint alpha, not to a material
    // property, and so has no row in the table.
    if (name == "ImageOpacity") return &d.ImageOpacity;
    for (const auto& p : D::kProperties)
      if (p.name == name) return Result(&(d.*p.field));
    // The cast matters: the auto* return type needs the same pointer type from each return, and a
    // bare nullptr has a type of its own.
    return Result(nullptr);
  }

  // The cast below is unchecked, so the driver must be a D: call this only through the row that
  // describes the driver's own class. For an unknown name `out` stays as it was.
  static bool get(const EffectDriver& driver, std::string_view name, FieldValue& out) {
    const D& d = static_cast<const D&>(driver);
    if (const float* f = floatField(d, name)) {
      out = FieldValue(*f, 0, 0, 0);
      return true;
    }
    // Compiled only for classes with a WaveDirection member; for the others the block is
    // discarded, so they need none of the fields it names.
    if constexpr (requires { d.WaveDirection; }) {
      if (name == "Tintcolor") return out = d.Tintcolor, true;
      if (name == "WaveDirection")
        return out = FieldValue(float(int(d.WaveDirection)), 0, 0, 0), true;
      if (name == "EdgeColor") {
        // EdgeColor is a colour in one wave fill and a texture pointer in the other. For the
        // pointer only its presence is reported, so any texture at all reads as 1.
        if constexpr (std::is_same_v<decltype(d.EdgeColor), vec4>) out = d.EdgeColor;
        else out = FieldValue(d.EdgeColor ? 1.f : 0.f, 0, 0, 0);
        return true;
      }
    }
    return false;
  }

  // Writes the value as given, without clamping it to the field's editing range. The same
  // unchecked cast as in get applies.
  static bool set(EffectDriver& driver, std::string_view name, FieldValue v) {
    D& d = static_cast<D&>(driver);
    if (float* f = floatField(d, name)) {
      *f = v.x;
      return true;
    }
    if constexpr (requires { d.WaveDirection; }) {
      if (name == "Tintcolor") return d.Tintcolor = v, true;
      if (name == "WaveDirection") {
        // Rounds to the nearest whole number, so 1.6 becomes 2. Numbers outside 0..3 are passed on
        // to the driver as they are.
        d.WaveDirection = typename D::Direction(int(std::lround(v.x)));
        return true;
      }
      if (name == "EdgeColor") {
        // Above 0.5 the field points at the engine's shared edge texture, replacing whatever
        // texture was set before; otherwise it is cleared.
        if constexpr (std::is_same_v<decltype(d.EdgeColor), vec4>) d.EdgeColor = v;
        else d.EdgeColor = v.x > 0.5f ? &effectsEdgeTexture(d.engine()) : nullptr;
        return true;
      }
    }
    return false;
  }
};

EffectField floatField(std::string_view name, EditRange range, float value) {
  return {name, EffectField::Kind::Float, range, FieldValue(value, 0, 0, 0)};
}

// The row keeps views of the class name, title and reason, not copies, so these must outlive the
// catalogue; string literals do.
template <class D>
EffectInfo describe(std::string_view className, std::string_view title, ShaderRecipe shader,
                    std::vector<ShowcaseValue> showcase = {}, std::string_view why = {}) {
  EffectInfo e;
  e.className = className;
  e.title = title;
  e.shader = shader;
  e.showcase = std::move(showcase);
  e.showcaseWhy = why;
  e.add = &Access<D>::add;
  e.get = &Access<D>::get;
  e.set = &Access<D>::set;
  // Built without a scene object, just to read the field initialisers, so the listed defaults
  // cannot drift from the class.
  const D defaults;
  auto value = [&](float D::*f) { return defaults.*f; };
  if constexpr (requires { defaults.WaveDirection; }) {
    // Declaration order: the colour first, the direction and the edge between the floats.
    using K = EffectField::Kind;
    e.fields.push_back({"Tintcolor", K::Colour, kOpenRange, defaults.Tintcolor});
    for (size_t i = 0; i < std::size(D::kProperties); ++i) {
      const auto& p = D::kProperties[i];
      // EdgeWidth marks the place of the two fields missing from the table. A wave fill whose
      // table had no EdgeWidth would get no entry for either, although get and set would still
      // accept them.
      if (p.name == "EdgeWidth") {
        e.fields.push_back({"WaveDirection",
                            K::Direction,
                            {0, 3},
                            FieldValue(float(int(defaults.WaveDirection)), 0, 0, 0)});
        if constexpr (std::is_same_v<decltype(defaults.EdgeColor), vec4>)
          e.fields.push_back({"EdgeColor", K::Colour, kOpenRange, defaults.EdgeColor});
        else
          e.fields.push_back(
              {"EdgeColor", K::Texture, {0, 1}, FieldValue(defaults.EdgeColor ? 1 : 0, 0, 0, 0)});
      }
      e.fields.push_back(floatField(p.name, p.range, value(p.field)));
    }
  } else {
    for (const auto& p : D::kProperties)
      e.fields.push_back(floatField(p.name, p.range, value(p.field)));
  }
  e.fields.push_back(floatField("ImageOpacity", D::kImageOpacityRange, defaults.ImageOpacity));
  return e;
}

FieldValue f(float x) { return FieldValue(x, 0, 0, 0); }

// One row per effect, and the only place its class is named outside the class itself: the row
// gives the class, its name in words, how its shader is made, and its showcase values with why.
// The catalogue and the shader list (effectShaders) are both made from these rows, in this order.
#define TR_EFFECT(Class, ...) describe<Class>(#Class, __VA_ARGS__)

// Showcase entries refer to fields by text that nothing here checks, so renaming a field means
// updating its row too. Renaming a class also renames its shader and the name findEffect accepts.
std::vector<EffectInfo> makeCatalogue() {
  return {
      TR_EFFECT(AnimatedBurn_Custom, "Burn", plainShader("animated_burn.frag")),
      TR_EFFECT(AnimatedMovement_Custom, "Animated UV movement",
                plainShader("animated_movement.frag")),
      TR_EFFECT(AnimatedOffset_Custom, "Animated UV offset", plainShader("animated_offset.frag")),
      TR_EFFECT(BreakingGlassFull_Custom, "Breaking glass, full",
                plainShader("breaking_glass_full.frag")),
      TR_EFFECT(BreakingGlass_Custom, "Breaking glass", plainShader("breaking_glass.frag")),
      TR_EFFECT(BreakingMirror_Custom, "Breaking mirror", plainShader("breaking_mirror.frag")),
      TR_EFFECT(DoodleDraw_Custom, "Doodle drawing", plainShader("doodle_draw.frag"),
                {{"LerpFade", f(1)}}, "the default LerpFade of 0.445 only half wobbles the lines"),
      TR_EFFECT(EmbossFull_Custom, "Emboss", plainShader("emboss_full.frag"),
                {{"Distance", f(1.5f)}}, "the default Distance of 0.3 texels gives a faint relief"),
      TR_EFFECT(FishEye_Custom, "Fish-eye", plainShader("fish_eye.frag")),
      TR_EFFECT(InfiniteZoom_Custom, "Infinite zoom", plainShader("infinite_zoom.frag")),
      TR_EFFECT(InsideDistortion_Custom, "Inside distortion",
                plainShader("inside_distortion.frag")),
      TR_EFFECT(JpegCompressionStyle_Custom, "JPEG compression look",
                plainShader("jpeg_compression.frag")),
      TR_EFFECT(Kaleidoscope_Custom, "Kaleidoscope", plainShader("kaleidoscope.frag")),
      TR_EFFECT(MotionBlurFast_Custom, "Fast motion blur", plainShader("motion_blur_fast.frag"),
                {{"Distance", f(4)}}, "the default Distance of 1 texel barely blurs"),
      TR_EFFECT(NoiseBlur_Horizontal_Custom, "Noise blur, horizontal",
                blurShader("vec2(1.0, 0.0)")),
      TR_EFFECT(NoiseBlur_Vertical_Custom, "Noise blur, vertical", blurShader("vec2(0.0, 1.0)")),
      TR_EFFECT(Offset_Custom, "UV offset", plainShader("offset.frag"),
                {{"X", f(0.25f)}, {"ZoomX", f(2)}, {"ZoomY", f(2)}},
                "the defaults (no offset, zoom 1) leave the picture as it is"),
      TR_EFFECT(Pinch_Custom, "Pinch", plainShader("pinch.frag")),
      TR_EFFECT(PixelExplosion_Custom, "Pixel explosion", plainShader("pixel_explosion.frag"),
                {{"ExplosionValue", f(0.45f)}},
                "at the default ExplosionValue of 1 every pixel has flown off"),
      TR_EFFECT(RoarDistortion_Custom, "Roar distortion", plainShader("roar_distortion.frag")),
      TR_EFFECT(Shake_Custom, "Shake", plainShader("shake.frag"),
                {{"X", f(0.02f)}, {"Y", f(0.02f)}},
                "the default offsets (0 and 0.004) move the picture by under a pixel"),
      TR_EFFECT(Sharpness_Custom, "Sharpness", plainShader("sharpness.frag"),
                {{"Intensity", f(1.5f)}}, "the default Intensity of 0.279 sharpens only slightly"),
      TR_EFFECT(ShinyPixel_Custom, "Shiny pixel", plainShader("shiny_pixel.frag")),
      TR_EFFECT(SymbioseDistortion_Custom, "Symbiose distortion", plainShader("symbiose.frag")),
      TR_EFFECT(SymbioseDistortionFix_Custom, "Symbiose distortion, pinned edge",
                plainShader("symbiose_fix.frag")),
      TR_EFFECT(ThresholdSmooth_Custom, "Threshold smoothing",
                plainShader("threshold_smooth.frag")),
      TR_EFFECT(UI_Wave1_Custom, "Wave fill, edge colour", waveFillShader("wave_edge_colour.frag")),
      TR_EFFECT(UI_Wave2_Custom, "Wave fill, edge texture",
                waveFillShader("wave_edge_texture.frag"),
                {{"EdgeColor", f(1)}, {"EdgeWidth", f(1.5f)}},
                "its default has no edge texture, so the edge band would not show"),
  };
}

#undef TR_EFFECT

// The project's one rule for numbers people type: plain decimal, nothing around it.
bool parseFloat(std::string_view text, float& out) {
  const std::optional<double> value = parseDecimal(text);
  // The range is tested while the value is still a double, because converting one beyond float's
  // range is undefined. On failure `out` is not written.
  if (!value || std::abs(*value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(*value);
  return true;
}

// The shortest plain decimal that reads back as `v`: the form --set takes (no exponent).
constexpr float kExactWholeFloat = 16777216;

std::string number(float v) {
  char buf[64];
  // Adds decimals until the text reads back as the same float: 0.1f fails as "0" and stops at
  // "0.1". Whole numbers stop at once, and 50 decimals reach even the smallest float, near
  // 1.4e-45. The longest results, about 40 characters for huge values and 53 for tiny ones, fit
  // the buffer. NaN never equals itself, so it runs through all the rounds.
  for (int digits = 0; digits <= 50; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*f", digits, double(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

// The pointer leads into this row's own vector, so it lasts only as long as the row and its field
// list stay unchanged.
const EffectField* EffectInfo::field(std::string_view name) const {
  for (const EffectField& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::span<const EffectInfo> effectCatalogue() {
  // A function-local static is built on first use, so effectShaders can call this while building
  // its own list, whatever the initialisation order. It is const, so spans and pointers into it
  // stay valid until exit.
  static const std::vector<EffectInfo> catalogue = makeCatalogue();
  return catalogue;
}

const EffectInfo* findEffect(std::string_view name) {
  for (const EffectInfo& e : effectCatalogue()) {
    // Cuts seven characters without looking at them, so class names in the table must end in
    // "_Custom": "BreakingGlass_Custom" has 20, leaving the 13 of "BreakingGlass". Both
    // comparisons need the whole name in the same case.
    std::string_view bare =
        e.className.substr(0, e.className.size() - std::string_view("_Custom").size());
    if (e.className == name || bare == name) return &e;
  }
  return nullptr;
}

Texture& effectsEdgeTexture(Engine& engine) {
  return engine.assets().findOrCreate<Texture>("Effects Edge Texture", [](Texture& t) {
    t.resize(64, 16);
    t.generate([](float u, float v) {
      // Alpha swings between 0.5 and 1 and repeats every pi/25 of u, about 0.126, which makes
      // roughly eight stripes over a u of 0 to 1. The colour runs from white at v = 0 to light
      // blue at v = 1.
      const float alpha = 1 - 0.5f * std::fabs(std::sin(u * 25));
      return vec4(glm::mix(vec3(1, 1, 1), vec3(0.1f, 0.8f, 1), v), alpha);
    });
  });
}

// `error` is written only when a value is refused. The field's range is not consulted, so a number
// outside it is accepted.
std::optional<FieldValue> parseFieldValue(const EffectField& field, std::string_view text,
                                          std::string& error) {
  using K = EffectField::Kind;
  float x = 0;
  switch (field.kind) {
    case K::Float:
      if (parseFloat(text, x)) return f(x);
      error = std::string(field.name) + " takes a number, not \"" + std::string(text) + "\"";
      return std::nullopt;
    case K::Direction:
      // Names must match exactly, capitals included. Otherwise a whole number is taken: "2" equals
      // "LEFT", "2.5" is refused, and "7" is accepted although it has no name.
      for (size_t i = 0; i < std::size(kDirections); ++i)
        if (text == kDirections[i]) return f(float(i));
      // Up to 2^24 every whole number is a float exactly, so the driver gets the number asked.
      if (parseFloat(text, x) && x == std::floor(x) && std::fabs(x) <= kExactWholeFloat)
        return f(x);
      error = std::string(field.name) +
              " takes UP, BOTTOM, LEFT, RIGHT or a whole number from -16777216 to 16777216, "
              "not \"" +
              std::string(text) + "\"";
      return std::nullopt;
    case K::Texture:
      if (text == "edge") return f(1);
      if (text == "none") return f(0);
      error = std::string(field.name) + " takes \"edge\" or \"none\", not \"" + std::string(text) +
              "\"";
      return std::nullopt;
    case K::Colour: {
      // Alpha starts at 1, so a colour given as r,g,b is opaque.
      FieldValue c(0, 0, 0, 1);
      int n = 0;
      bool ok = true;
      for (std::string_view rest = text; ok;) {
        const size_t comma = rest.find(',');
        // The n < 4 test has to come first: it stops a fifth part from being written past the end
        // of the vec4. For the last part comma is npos, and substr then takes all that remains.
        ok = n < 4 && parseFloat(rest.substr(0, comma), c[n]);
        if (ok) ++n;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      if (ok && (n == 3 || n == 4)) return c;
      error = std::string(field.name) + " takes a colour as r,g,b or r,g,b,a, not \"" +
              std::string(text) + "\"";
      return std::nullopt;
    }
  }
  // Each kind returns inside the switch, so this is reached only by a value that is no enumerator,
  // and then `error` is left as it was.
  return std::nullopt;
}

std::string formatFieldValue(const EffectField& field, FieldValue v) {
  using K = EffectField::Kind;
  switch (field.kind) {
    case K::Float: return number(v.x);
    case K::Direction: {
      const int i = int(std::lround(v.x));
      // A number without a name is printed as digits, so 7 gives "7", which parseFieldValue
      // accepts.
      return i >= 0 && i < 4 ? std::string(kDirections[i]) : number(float(i));
    }
    case K::Texture: return v.x > 0.5f ? "edge" : "none";
    // All four components are written even when alpha is 1, so that reading the text back never
    // depends on the default alpha.
    case K::Colour: return number(v.r) + "," + number(v.g) + "," + number(v.b) + "," + number(v.a);
  }
  return {};
}

}  // namespace tr
