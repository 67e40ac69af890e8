#pragma once
// Every effect driver as the effects tools see it: its class (which is also its shader's name),
// its name in words, its fields by name with their editing ranges and defaults, a way to put it on
// a scene object, and the values to show it with where its default draws (nearly) nothing.
// The gallery and `throwrun effects` work through this table, never through the classes.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effects/effect_driver.h"
#include "effects/effect_shaders.h"
#include "platform/core/math.h"

namespace tr {

class Engine;
class GameObject;
class Texture;

// A value of any field kind: a float in x, a colour in xyzw, a direction's number in x, and for a
// texture 1 (the effects tools' edge texture) or 0 (none) in x.
using FieldValue = vec4;

struct EffectField {
  enum class Kind : uint8_t { Float, Colour, Direction, Texture };
  std::string_view name;
  Kind kind = Kind::Float;
  EditRange range;  // floats: the values offered; others: open
  FieldValue defaultValue{0};
};

struct ShowcaseValue {
  std::string_view field;
  FieldValue value;
};

struct EffectInfo {
  std::string_view className;       // "BreakingGlass_Custom"; its material's shader has this name
  std::string_view title;           // "Breaking glass"
  ShaderRecipe shader;              // how effectShaders() makes its shader
  std::vector<EffectField> fields;  // declaration order, ImageOpacity last
  // Where the default draws nothing or nearly nothing, the values the tools show it with, and
  // why; empty: shown at its defaults.
  std::vector<ShowcaseValue> showcase;
  std::string_view showcaseWhy;

  EffectDriver* (*add)(GameObject& on) = nullptr;
  // Field access on a driver of this class; false for a name it does not have.
  bool (*get)(const EffectDriver& driver, std::string_view field, FieldValue& out) = nullptr;
  bool (*set)(EffectDriver& driver, std::string_view field, FieldValue value) = nullptr;

  const EffectField* field(std::string_view name) const;
};

std::span<const EffectInfo> effectCatalogue();
// By class name, with or without the "_Custom" ending; null when there is none.
const EffectInfo* findEffect(std::string_view name);

// The texture a wave fill's edge gets when its texture field is 1: soft stripes, made once per
// engine among its assets.
Texture& effectsEdgeTexture(Engine& engine);

// Reads a value for `field` from text: a number; a colour as "r,g,b" or "r,g,b,a"; a direction
// as UP, BOTTOM, LEFT, RIGHT or its number; a texture as "edge" or "none". Empty on bad text,
// with the reason in `error`.
std::optional<FieldValue> parseFieldValue(const EffectField& field, std::string_view text,
                                          std::string& error);
// The value as parseFieldValue reads it back.
std::string formatFieldValue(const EffectField& field, FieldValue value);

}  // namespace tr
