#pragma once
// The effects gallery: a tool for picking and tuning a screen effect. A grid shows every effect
// on a small image; a click, a tap or Enter opens one large over a choice of pictures, with a
// panel of its fields (editing range, default and current value, changed by dragging), pause and
// step of time, and reset to defaults. Keys: Left/Right the effect, Enter open, G the grid,
// 1 2 3 the picture, Space pause, N one step, R reset.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effects/effect_catalogue.h"
#include "platform/core/math.h"

namespace tr {

class Scene;

enum class GalleryPicture : int { Scene = 0, Panel = 1, Sprite = 2 };

// Where the gallery opens: the grid, or one effect with some fields set.
struct GalleryStart {
  const EffectInfo* effect = nullptr;                             // null: the grid
  std::vector<std::pair<const EffectField*, FieldValue>> values;  // over its showcase values
  GalleryPicture picture = GalleryPicture::Scene;
  bool paused = false;
};

// Reads `throwrun effects` options: an effect by name (with or without "_Custom"), FIELD=VALUE
// settings, and a picture name ("scene", "panel", "sprite"). Empty with the reason on bad input.
std::optional<GalleryStart> galleryStartFrom(const std::string& effect,
                                             const std::vector<std::string>& settings,
                                             const std::string& picture, std::string& error);

void buildEffectsGallery(Scene& scene, const GalleryStart& start);

// The grid's cells for a number of effects, on the 1080 by 1920 canvas: four columns of
// full-size cells while their rows fit between the heading and the bottom edge, else as many
// columns as give the largest cells that fit, all scaled alike.
struct GalleryGrid {
  static constexpr float kCellWidth = 262, kCellHeight = 255;  // a full-size cell, in points
  static constexpr float kTop = 1830, kBottom = 45;  // the first row's top, the last's lowest
  static constexpr float kWidth = 1048;              // across, centred on the canvas
  static constexpr size_t kMinColumns = 4;

  size_t columns = kMinColumns;
  float scale = 1;  // of a full-size cell

  static GalleryGrid forCount(size_t effects);
  // The top middle of cell i; the cell spans cellSize() below it.
  vec2 cellTop(size_t i) const;
  vec2 cellSize() const { return vec2(kCellWidth, kCellHeight) * scale; }
};

// Every effect with its fields, ranges and defaults, for `throwrun effects --list`.
std::string effectsListing();

}  // namespace tr
