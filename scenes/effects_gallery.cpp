/*
 * Builds and runs an interactive gallery for looking at screen effects and tuning their fields. A
 * build step creates the whole UI once: a grid of small images, one large image per effect, and a
 * fixed pool of field rows that is refitted whenever an effect is opened. The component on the
 * canvas then handles keys, dragging and time each frame. It writes field values to the open
 * effect's driver and reads them back for display, so the driver holds the only copy. The option
 * parser runs before the build, and its result is applied last, once all the objects it touches
 * exist.
 */
#include "scenes/effects_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "effects/effect_shaders.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "scenes/scene_kit.h"

namespace tr {

namespace {

using kit::uiImage;
using kit::uiObject;
using kit::uiText;

// --------------------------------------------------------------------------- pictures

// Flat areas, soft gradients, hard edges and fine detail, so every effect shows: a sunset sky, a
// sun, striped hills and a checker floor.
Texture& scenePicture(Engine& engine) {
  return engine.assets().findOrCreate<Texture>("Gallery Picture", [](Texture& t) {
    t.resize(256, 256);
    t.generate([](float u, float v) {
      vec3 sky = glm::mix(vec3(0.98f, 0.55f, 0.25f), vec3(0.2f, 0.35f, 0.8f), v);
      float sun = glm::length(vec2(u - 0.68f, v - 0.62f));
      if (sun < 0.13f) sky = vec3(1, 0.93f, 0.55f);
      // The two waves keep the hill line between 0.30 and 0.54, above the floor's edge at 0.2, so
      // the floor always meets hill and never sky.
      float hill = 0.42f + 0.08f * std::sin(u * 9.0f) + 0.04f * std::sin(u * 23.0f + 1.0f);
      if (v < hill) {
        bool stripe = static_cast<int>(std::floor((u + v) * 18)) % 2 == 0;
        sky = stripe ? vec3(0.2f, 0.6f, 0.3f) : vec3(0.15f, 0.48f, 0.25f);
      }
      // Tested last because each later layer overwrites the earlier ones: sky, sun, hills, then
      // floor.
      if (v < 0.2f) {
        bool check = (static_cast<int>(u * 12) + static_cast<int>(v * 12)) % 2 == 0;
        sky = check ? vec3(0.92f) : vec3(0.18f, 0.18f, 0.22f);
      }
      return vec4(sky, 1);
    });
  });
}

// Straight-alpha "over" of `src` onto `dst` with src's bottom left at (x0, y0).
void paintOver(Texture& dst, const Texture& src, int x0, int y0) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      const int dx = x0 + x, dy = y0 + y;
      // Parts may hang over the edge of the target; the pixels outside are dropped.
      if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
      const vec4 s = src.pixel(x, y), d = dst.pixel(dx, dy);
      const float a = s.a + d.a * (1 - s.a);
      // Straight colours must be weighted by their alpha and divided by the result's. Half-opaque
      // over half-opaque gives a = 0.75, with two thirds of the colour from src and one third from
      // dst. Where both are clear, a is 0 and the division is skipped.
      const vec3 rgb = a > 0 ? (vec3(s) * s.a + vec3(d) * d.a * (1 - s.a)) / a : vec3(0);
      dst.setPixel(dx, dy, vec4(rgb, a));
    }
}

// A game panel as the UI shows them, its words and figures painted in: a rounded frame, a
// header, a score, a multiplier and a button, with transparent corners.
Texture& panelPicture(Engine& engine) {
  return engine.assets().findOrCreate<Texture>("Gallery Panel", [](Texture& t) {
    t.resize(256, 256, vec4(0));
    // One scratch texture is reused for every part, then blended in from back to front. Each x
    // offset centres its part in the 256 pixels, as in 12 + 232 + 12 or 53 + 150 + 53; the y
    // offsets count from the bottom.
    Texture part;
    part.resize(232, 232);
    paintRoundedRect(part, 26, {0.16f, 0.22f, 0.42f, 1}, 5, {1, 1, 1, 1});
    paintOver(t, part, 12, 12);
    part.resize(200, 44);
    paintRoundedRect(part, 14, {0.98f, 0.62f, 0.18f, 1});
    paintNumber(part, "REWARD", 4.5f, {1, 1, 1, 1}, {0.45f, 0.2f, 0, 1}, 1.5f);
    paintOver(t, part, 28, 186);
    // Parts with only figures start from a clear fill, so the frame painted earlier shows around
    // them.
    part.resize(200, 70, vec4(0));
    paintNumber(part, "1250", 7, {1, 1, 1, 1}, {0.05f, 0.05f, 0.1f, 1}, 2);
    paintOver(t, part, 28, 106);
    part.resize(120, 44, vec4(0));
    paintNumber(part, "x5", 5, {1, 0.9f, 0.3f, 1}, {0.3f, 0.15f, 0, 1}, 2);
    paintOver(t, part, 68, 66);
    part.resize(150, 40);
    paintRoundedRect(part, 16, {0.2f, 0.75f, 0.35f, 1}, 3, {1, 1, 1, 1});
    paintNumber(part, "CLAIM", 3.6f, {1, 1, 1, 1}, {0.05f, 0.3f, 0.1f, 1}, 1.5f);
    paintOver(t, part, 53, 24);
  });
}

// A red ring and a dot on a fully transparent ground whose colour is black: the case where
// averaging straight colours darkens the edges.
Texture& spritePicture(Engine& engine) {
  return engine.assets().findOrCreate<Texture>("Gallery Sprite", [](Texture& t) {
    t.resize(256, 256);
    t.generate([](float u, float v) {
      const float r = glm::length(vec2(u, v) - 0.5f);
      // Distance to the edge in pixels plus a half gives an edge one pixel wide: the ring covers
      // radii 0.28 to 0.40, and at exactly 0.40 its alpha is 0.5.
      const float ring = std::clamp((0.06f - std::fabs(r - 0.34f)) * 256 + 0.5f, 0.f, 1.f);
      const float dot = std::clamp((0.1f - r) * 256 + 0.5f, 0.f, 1.f);
      const float a = std::max(ring, dot);
      return a > 0 ? vec4(dot > ring ? vec3(0.2f, 0.4f, 1) : vec3(1, 0.1f, 0.1f), a) : vec4(0);
    });
  });
}

// --------------------------------------------------------------------------- layout

constexpr vec4 kBackground{0.1f, 0.1f, 0.13f, 1};
constexpr vec4 kAccent{0.25f, 0.55f, 1, 1};
constexpr vec4 kTrack{0.22f, 0.23f, 0.28f, 1};
constexpr vec4 kButton{0.28f, 0.3f, 0.38f, 1};
constexpr vec4 kDim{0.7f, 0.72f, 0.78f, 1};

// Within a full-size cell, below its top: the thumbnail's centre and size, the label's centre,
// height and font size, and the highlight's centre.
constexpr float kThumbDrop = 95, kThumb = 180, kLabelDrop = 218, kLabelHeight = 64, kLabelFont = 26;
// At full size the thumbnail spans 5 to 185 below the cell's top and the label 186 to 250, inside
// the cell's 255. 127 is about half of that height, so the highlight is centred on the cell.
// Change these together with GalleryGrid's cell size.
constexpr float kHighlightDrop = 127;
constexpr vec2 kViewCentre{540, 1390};
constexpr float kView = 700;
// With eleven rows the last is centred at 770 - 620 = 150, which leaves room for the key help at
// 50. A twelfth would run into it.
constexpr float kRowTop = 770, kRowHeight = 62, kTrackLeft = 380, kTrackWidth = 660;
// Fields past the eleventh get no row and cannot be dragged, though reset still sets them.
constexpr size_t kMaxRows = 11, kSegments = 4;

// Cuts the suffix by length without looking at it, so it expects a class name that ends in
// "_Custom".
std::string bareName(std::string_view className) {
  return std::string(className.substr(0, className.size() - std::string_view("_Custom").size()));
}

// The values a slider offers: the editing range, or for an open one a span around the default.
EditRange sliderRange(const EffectField& f) {
  if (!f.range.open()) return f.range;
  // A default of 3 gives -6 to 6 and one of 0.2 gives -1 to 1. The minimum of 1 keeps the range
  // from having no width at a default of 0, since refreshPanel divides by that width.
  const float span = std::max(2 * std::fabs(f.defaultValue.x), 1.f);
  return {-span, span};
}

// Shared by the panel's rows and effectsListing, so both describe a field in the same words. An
// open range names only the slider's upper end, which is enough because sliderRange is symmetric
// about zero.
std::string rangeText(const EffectField& f) {
  using K = EffectField::Kind;
  std::string def = formatFieldValue(f, f.defaultValue);
  switch (f.kind) {
    case K::Float: {
      if (f.range.open()) {
        const EditRange r = sliderRange(f);
        return "any, slider \u00b1" + formatFieldValue(f, FieldValue(r.max)) + ", default " + def;
      }
      return formatFieldValue(f, FieldValue(f.range.min)) + " to " +
             formatFieldValue(f, FieldValue(f.range.max)) + ", default " + def;
    }
    case K::Colour: return "colour, default " + def;
    case K::Direction: return "direction, default " + def;
    case K::Texture: return "texture, default " + def;
  }
  // Reached only by a kind the switch does not list.
  return {};
}

// One track of a row. The fill and the text are children of the track's object, so they move with
// it, but open has to resize the fill itself.
struct Segment {
  UIRect* rect = nullptr;
  Image* fill = nullptr;
  Text* text = nullptr;
};

// Built once with all its segments and reused for whichever effect is open; open switches off the
// segments a field does not need.
struct Row {
  GameObject* go = nullptr;
  Text* name = nullptr;
  Text* range = nullptr;
  Segment segments[kSegments];
};

// How many segments a field's row uses, and what each stands for.
size_t segmentCount(const EffectField& f) {
  // A float has one slider, a texture the choices none and edge, a colour its four channels and a
  // direction its four sides. The result must stay within kSegments, because it bounds the loops
  // that index a row's segments.
  switch (f.kind) {
    case EffectField::Kind::Float: return 1;
    case EffectField::Kind::Texture: return 2;
    default: return 4;
  }
}

// refreshPanel runs every frame while an effect is open; the comparison avoids setting the same
// text again each time.
void setTextIfChanged(Text& t, const std::string& s) {
  if (t.text() != s) t.setText(s);
}

// --------------------------------------------------------------------------- the tool

class EffectsGallery final : public Behaviour<EffectsGallery> {
 public:
  // The cell and the large image have separate materials and drivers, and only the large one's
  // driver is kept. Tuning therefore leaves the thumbnail at its showcase values.
  struct View {
    const EffectInfo* info = nullptr;
    GameObject* cell = nullptr;      // in the grid
    GameObject* large = nullptr;     // the detail view
    EffectDriver* driver = nullptr;  // of the large image
  };

  // In catalogue order, so an index means the same effect here, in the grid and in selected_. It
  // must not be empty once the gallery runs, because select and open take the index modulo its
  // size.
  std::vector<View> views;
  GalleryGrid layout;
  // Ordered as GalleryPicture, whose value is used as the index; pictureButtons follows the same
  // order.
  std::vector<Texture*> pictures;
  GameObject* grid = nullptr;
  GameObject* detail = nullptr;
  Image* gridHighlight = nullptr;
  Image* backdrop = nullptr;
  Text* title = nullptr;
  Text* subtitle = nullptr;
  Text* pauseLabel = nullptr;
  std::vector<Image*> pictureButtons;
  Row rows[kMaxRows];

  void update() override {
    Input& in = input();
    if (in.keyDown(Key::Right)) select(selected_ + 1);
    // Adds size - 1 instead of subtracting 1, as the index is unsigned: with 10 effects, Left from
    // 0 gives 9 and from 3 gives 12 % 10 = 2.
    if (in.keyDown(Key::Left)) select(selected_ + views.size() - 1);
    // Rows matter only in the grid. The move wraps through the whole list and may change column:
    // with 10 effects in 4 columns, Down from 8 goes to 12 % 10 = 2, and Up from 2 goes back to 8.
    if (in.keyDown(Key::Down) && !open_) select(selected_ + layout.columns);
    if (in.keyDown(Key::Up) && !open_) select(selected_ + views.size() - layout.columns);
    if (in.keyDown(Key::Enter)) open(selected_);
    if (in.keyDown(Key::G) || in.keyDown(Key::Backspace)) showGrid();
    if (in.keyDown(Key::Num1)) setPicture(GalleryPicture::Scene);
    if (in.keyDown(Key::Num2)) setPicture(GalleryPicture::Panel);
    if (in.keyDown(Key::Num3)) setPicture(GalleryPicture::Sprite);
    if (in.keyDown(Key::Space)) setPaused(!paused_);
    if (in.keyDown(Key::N)) step();
    if (in.keyDown(Key::R)) reset();

    // A step (asked this frame, by key or button) leaves the scale at 1 for the next frame's
    // clock; that frame's update, paused, puts it back to 0: one frame of time per step.
    if (stepping_) {
      stepping_ = false;
    } else if (paused_) {
      engine().setTimeScale(0);
    }
    // Runs after the keys, so the panel belongs to the effect chosen this frame, and drags before
    // refreshing, so the labels show the new value at once.
    if (open_) {
      drag(in);
      refreshPanel();
    }
  }

  // The time scale belongs to the engine and outlasts this component; a gallery closed while
  // paused would otherwise leave time stopped.
  void onDestroy() override { engine().setTimeScale(1); }

  vec2 highlightCentre(size_t i) const {
    return layout.cellTop(i) - vec2(0, kHighlightDrop * layout.scale);
  }

  void select(size_t index) {
    // Callers pass indices past the end on purpose and rely on the wrap here.
    selected_ = index % views.size();
    gridHighlight->transform().setLocalPosition(vec3(highlightCentre(selected_), 0));
    // In the detail view, choosing another effect also has to swap the large image and refit the
    // rows.
    if (open_) open(selected_);
  }

  void open(size_t index) {
    selected_ = index % views.size();
    open_ = true;
    grid->setActive(false);
    detail->setActive(true);
    // The large images all lie on the same spot, so exactly one may be active.
    for (size_t i = 0; i < views.size(); ++i) views[i].large->setActive(i == selected_);
    const EffectInfo& e = *views[selected_].info;
    title->setText(std::string(e.title));
    std::string note = bareName(e.className);
    if (!e.showcase.empty()) {
      note += ": opens with";
      for (const ShowcaseValue& v : e.showcase) {
        // Dereferenced without a check below, so each showcase entry must name a field its effect
        // really has.
        const EffectField* f = e.field(v.field);
        note += " " + std::string(v.field) + " " + formatFieldValue(*f, v.value);
      }
      note += ", since " + std::string(e.showcaseWhy) + " (Reset gives the defaults)";
    }
    subtitle->setText(note);
    for (size_t r = 0; r < kMaxRows; ++r) {
      Row& row = rows[r];
      const bool used = r < e.fields.size();
      row.go->setActive(used);
      if (!used) continue;
      const EffectField& f = e.fields[r];
      row.name->setText(std::string(f.name));
      row.range->setText(rangeText(f));
      const size_t n = segmentCount(f);
      // Segments share the 660 wide track with gaps of 8: one is 660 wide, two are 326 each and
      // four are 159 each.
      const float gap = 8, width = (kTrackWidth - gap * float(n - 1)) / float(n);
      for (size_t k = 0; k < kSegments; ++k) {
        Segment& s = row.segments[k];
        s.rect->gameObject().setActive(k < n);
        s.rect->size = vec2(width, 46);
        // Positions count from the row's centre, which is at 540 on the canvas. A single segment
        // sits at 380 + 330 - 540 = 170; the last of four sits at 420.5 and ends at the track's
        // right edge, 1040.
        s.rect->transform().setLocalPosition(
            vec3(kTrackLeft + width * 0.5f + (width + gap) * float(k) - 540, 0, 0));
        s.fill->gameObject().getComponent<UIRect>()->size = s.rect->size;
      }
    }
    // The rows may now stand for another effect's fields, so a drag in progress must not carry
    // over.
    dragRow_ = -1;
    // The press that opened the view (a tap on the grid, whose release may come in the same
    // frame as its press) is over the view's tracks now: it must not also move one.
    const Input& in = input();
    openingPress_ = in.pointerDown() || in.pointerHeld() || in.pointerUp();
  }

  void showGrid() {
    // Has to be cleared before select is called below, which would otherwise open the effect
    // again.
    open_ = false;
    dragRow_ = -1;
    detail->setActive(false);
    grid->setActive(true);
    // A tap opens an effect without moving the highlight, so it is brought to that effect here.
    select(selected_);
  }

  void setPicture(GalleryPicture p) {
    picture_ = p;
    Texture* t = pictures[size_t(p)];
    // Hidden large images change too, so the choice of picture survives a change of effect. The
    // thumbnails keep the picture they were built with.
    for (View& v : views) v.large->getComponent<Image>()->sprite = t;
    // The sprite's ground is transparent; the white square behind it makes darkened edges easy to
    // see.
    backdrop->gameObject().setActive(p == GalleryPicture::Sprite);
    for (size_t i = 0; i < pictureButtons.size(); ++i)
      pictureButtons[i]->color = i == size_t(p) ? kAccent : kButton;
  }

  void setPaused(bool paused) {
    paused_ = paused;
    // Drops a step still pending, so that update acts on the new state and not on the step.
    stepping_ = false;
    engine().setTimeScale(paused ? 0.f : 1.f);
    // The label names what the next press will do, not the present state.
    pauseLabel->setText(paused ? "Play" : "Pause");
  }

  // Runs one frame of time, then stays paused.
  void step() {
    // Must come before the two lines below, because setPaused stops the clock and clears
    // stepping_.
    if (!paused_) setPaused(true);
    engine().setTimeScale(1);
    stepping_ = true;
  }

  void reset() {
    if (!open_) return;
    View& v = views[selected_];
    // Goes to the fields' own defaults, not to the showcase values the effect opened with, and
    // touches only the effect on view.
    for (const EffectField& f : v.info->fields) v.info->set(*v.driver, f.name, f.defaultValue);
  }

  void applyStart(const GalleryStart& start) {
    setPicture(start.picture);
    if (start.effect) {
      // Effects are matched by address, so start.effect must point into the same catalogue the
      // views were built from, as a pointer from findEffect is meant to.
      for (size_t i = 0; i < views.size(); ++i)
        if (views[i].info == start.effect) {
          // The driver already has its showcase values from effectImage; these are written over
          // them, in the order given.
          for (const auto& [field, value] : start.values)
            start.effect->set(*views[i].driver, field->name, value);
          open(i);
        }
    } else {
      showGrid();
    }
    if (start.paused) setPaused(true);
  }

  bool isOpen() const { return open_; }
  size_t selected() const { return selected_; }
  bool paused() const { return paused_; }
  GalleryPicture picture() const { return picture_; }

 private:
  // A press on a segment takes hold of its row; while held, the pointer's x sets the value.
  void drag(Input& in) {
    const View& v = views[selected_];
    if (openingPress_) {
      // Let go of only once it is released; a later press drags as any other.
      if (!in.pointerHeld() || in.pointerUp()) openingPress_ = false;
      return;
    }
    if (in.pointerDown()) {
      // A press outside every track leaves this at -1, so nothing moves until the next press.
      dragRow_ = -1;
      for (size_t r = 0; r < v.info->fields.size() && r < kMaxRows; ++r)
        for (size_t k = 0; k < segmentCount(v.info->fields[r]); ++k)
          if (rows[r].segments[k].rect->contains(in.pointerPosition())) {
            dragRow_ = int(r);
            dragSegment_ = k;
          }
    }
    if (dragRow_ < 0) return;
    // The frame of the release still sets a value and lets go at the end. A drag whose release was
    // never seen ends here without a change.
    if (!in.pointerHeld() && !in.pointerUp()) {
      dragRow_ = -1;
      return;
    }
    const EffectField& f = v.info->fields[size_t(dragRow_)];
    const Segment& s = rows[dragRow_].segments[dragSegment_];
    vec2 lo, hi;
    s.rect->screenRect(lo, hi);
    // The pointer's place along the segment, 0 to 1. Past either end it holds that end, and the
    // minimum width of 1 prevents a division by zero.
    const float t =
        std::clamp((in.pointerPosition().x - lo.x) / std::max(hi.x - lo.x, 1.f), 0.f, 1.f);
    FieldValue value(0);
    // Read first because a colour drag replaces one channel and must write the other three back
    // unchanged.
    v.info->get(*v.driver, f.name, value);
    using K = EffectField::Kind;
    if (f.kind == K::Float) {
      const EditRange r = sliderRange(f);
      // With a range of -6 to 6, a pointer three quarters along gives -6 + 12 * 0.75 = 3.
      value.x = r.min + (r.max - r.min) * t;
      // Round to what the label shows, so a dragged value reads back as written.
      value.x = std::round(value.x * 1000) / 1000;
    } else if (f.kind == K::Colour) {
      // Rounded to hundredths to agree with the two decimals refreshPanel prints.
      value[int(dragSegment_)] = std::round(t * 100) / 100;
    } else {
      // For a direction or a texture the segment's number is the value itself, fixed by where the
      // press began; moving sideways does not change it.
      value.x = float(dragSegment_);
    }
    v.info->set(*v.driver, f.name, value);
    if (in.pointerUp()) dragRow_ = -1;
  }

  // Shows what the driver holds now, so drags, resets and starting settings all appear without
  // telling the panel.
  void refreshPanel() {
    const View& v = views[selected_];
    using K = EffectField::Kind;
    static constexpr const char* kChannels[] = {"r", "g", "b", "a"};
    // Indexed by the field's stored value, which is also the segment number drag writes, so this
    // order cannot change alone.
    static constexpr const char* kDirections[] = {"UP", "BOTTOM", "LEFT", "RIGHT"};
    for (size_t r = 0; r < v.info->fields.size() && r < kMaxRows; ++r) {
      const EffectField& f = v.info->fields[r];
      FieldValue value(0);
      v.info->get(*v.driver, f.name, value);
      Row& row = rows[r];
      if (f.kind == K::Float) {
        const EditRange range = sliderRange(f);
        // A value outside the slider's range pins the bar at one end, while the label still gives
        // the real number.
        row.segments[0].fill->fillAmount =
            std::clamp((value.x - range.min) / (range.max - range.min), 0.f, 1.f);
        setTextIfChanged(*row.segments[0].text, formatFieldValue(f, value));
      } else if (f.kind == K::Colour) {
        for (int k = 0; k < 4; ++k) {
          row.segments[k].fill->fillAmount = std::clamp(value[k], 0.f, 1.f);
          char buf[32];
          std::snprintf(buf, sizeof buf, "%s %.2f", kChannels[k], double(value[k]));
          setTextIfChanged(*row.segments[k].text, buf);
        }
      } else {
        const size_t n = segmentCount(f);
        for (size_t k = 0; k < n; ++k) {
          // Lights only the segment whose number matches the rounded value; a value that matches
          // none leaves them all dark.
          row.segments[k].fill->fillAmount = int(std::lround(value.x)) == int(k) ? 1.f : 0.f;
          setTextIfChanged(*row.segments[k].text,
                           f.kind == K::Direction ? kDirections[k] : (k ? "edge" : "none"));
        }
      }
    }
  }

  // Shared by the grid and the detail view, and kept below views.size() by select and open, its
  // only writers.
  size_t selected_ = 0;
  bool open_ = false;
  bool paused_ = false;
  bool stepping_ = false;
  GalleryPicture picture_ = GalleryPicture::Scene;
  // -1 while nothing is held; dragSegment_ has meaning only when this is 0 or more.
  int dragRow_ = -1;
  size_t dragSegment_ = 0;
  bool openingPress_ = false;  // the pointer's press is the one that opened the view
};

// Returns the Button so the caller can attach its action. The optional outputs hand back the image
// and label that setPicture and setPaused change later.
Button* button(Scene& s, const std::string& name, Transform* parent, vec2 pos, vec2 size,
               const std::string& label, Image** image = nullptr, Text** text = nullptr) {
  GameObject* go = uiObject(s, name, parent, pos, size);
  auto* img = go->addComponent<Image>();
  img->color = kButton;
  img->sprite = &kit::texture(s, "Gallery Rounded", 64, 64,
                              [](Texture& t) { paintRoundedRect(t, 16, vec4(1)); });
  Text* t = uiText(s, name + " Label", &go->transform(), {0, 0}, size, 32, label);
  t->bold = false;
  if (image) *image = img;
  if (text) *text = t;
  return go->addComponent<Button>();
}

// An image whose material uses the effect's shader, with its driver and showcase values.
EffectDriver* effectImage(Scene& s, const EffectInfo& e, GameObject* go, Texture& picture) {
  auto* image = go->addComponent<Image>();
  image->sprite = &picture;
  // Each image gets its own material, named after its object, so the small and the large copy of
  // an effect stay independent.
  Material& m = s.assets().create<Material>(go->name + " Material", std::string(e.className));
  m.renderQueue = 3000;
  m.setMainTexture(&picture);
  image->material = &m;
  EffectDriver* driver = e.add(*go);
  for (const ShowcaseValue& v : e.showcase) e.set(*driver, v.field, v.value);
  return driver;
}

}  // namespace

GalleryGrid GalleryGrid::forCount(size_t effects) {
  GalleryGrid best;
  // Below any real scale, so the first column count tried is always taken.
  best.scale = 0;
  // More columns only narrow the cells; past the first that fits every row, none does better.
  for (size_t columns = kMinColumns;; ++columns) {
    // Rounds up, so a partly filled row counts in full; at least one row keeps the division below
    // valid when there are no effects.
    const size_t rows = std::max<size_t>(1, (effects + columns - 1) / columns);
    const float across = kWidth / (kCellWidth * float(columns));
    // Up to 28 effects fit at full size, as 7 rows of 255 fill the 1785 available. For 40, four
    // columns need 10 rows and a scale of 0.7, while five need 8 rows: height allows 0.875 and
    // width 0.8, so the result is five columns at 0.8.
    const float down = (kTop - kBottom) / (kCellHeight * float(rows));
    const float scale = std::min({1.f, across, down});
    if (scale > best.scale) best = GalleryGrid{columns, scale};
    // The second test ends the search once everything fits in one row, where more columns could
    // not help.
    if (down >= across || columns >= std::max(effects, kMinColumns)) return best;
  }
}

vec2 GalleryGrid::cellTop(size_t i) const {
  const vec2 cell = cellSize();
  // Centres the columns on the 1080 wide canvas. At full size with four columns the margin is 16,
  // so cell 5, in column 1 of row 1, has its top middle at (409, 1575).
  const float margin = (1080 - cell.x * float(columns)) / 2;
  return {margin + cell.x * (float(i % columns) + 0.5f), kTop - cell.y * float(i / columns)};
}

std::optional<GalleryStart> galleryStartFrom(const std::string& effect,
                                             const std::vector<std::string>& settings,
                                             const std::string& picture, std::string& error) {
  GalleryStart start;
  // Checked before the effect, so a wrong picture name is reported even when only the grid was
  // asked for. An empty name keeps the scene.
  if (picture == "panel") start.picture = GalleryPicture::Panel;
  else if (picture == "sprite") start.picture = GalleryPicture::Sprite;
  else if (!picture.empty() && picture != "scene") {
    error = "no picture \"" + picture + "\"; the pictures are scene, panel and sprite";
    return std::nullopt;
  }
  if (effect.empty()) {
    if (!settings.empty()) {
      error = "--set needs --effect";
      return std::nullopt;
    }
    return start;
  }
  start.effect = findEffect(effect);
  if (!start.effect) {
    error = "no effect \"" + effect + "\"; `throwrun effects --list` lists them";
    return std::nullopt;
  }
  for (const std::string& s : settings) {
    const size_t eq = s.find('=');
    // With no "=" this takes the whole text, which is harmless because the test below rejects it.
    // Only the first "=" splits, so a value may contain others.
    const std::string name = s.substr(0, eq);
    const EffectField* f = start.effect->field(name);
    if (eq == std::string::npos || !f) {
      error = eq == std::string::npos
                  ? "--set takes FIELD=VALUE, not \"" + s + "\""
                  : std::string(start.effect->className) + " has no field \"" + name + "\"";
      return std::nullopt;
    }
    auto value = parseFieldValue(*f, std::string_view(s).substr(eq + 1), error);
    if (!value) return std::nullopt;
    // Order is kept, so when a field is given twice the later value wins in applyStart.
    start.values.emplace_back(f, *value);
  }
  return start;
}

std::string effectsListing() {
  std::string out;
  for (const EffectInfo& e : effectCatalogue()) {
    out += std::string(e.className) + "  (" + std::string(e.title) + ")\n";
    for (const EffectField& f : e.fields)
      out += "  " + std::string(f.name) + "  " + rangeText(f) + "\n";
    // Written as FIELD=VALUE, in the style of the --set option, unlike the spaced form in the
    // detail view's note.
    if (!e.showcase.empty()) {
      out += "  shown with";
      for (const ShowcaseValue& v : e.showcase)
        out += " " + std::string(v.field) + "=" + formatFieldValue(*e.field(v.field), v.value);
      out += ": " + std::string(e.showcaseWhy) + "\n";
    }
  }
  return out;
}

void buildEffectsGallery(Scene& s, const GalleryStart& start) {
  Engine& engine = s.engine();
  // Has to precede effectImage, which creates materials that ask for these shaders by class name.
  registerEffectShaders();
  GameObject* cam = s.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>()->clearColor = kBackground;

  GameObject* canvasObject = s.createObject("Canvas");
  canvasObject->addComponent<Canvas>();
  Transform* canvas = &canvasObject->transform();
  auto* gallery = canvasObject->addComponent<EffectsGallery>();
  gallery->pictures = {&scenePicture(engine), &panelPicture(engine), &spritePicture(engine)};
  Texture& picture = *gallery->pictures[0];

  // The grid: every effect on a small image, its name in words under it.
  gallery->grid = uiObject(s, "Grid", canvas, {0, 0}, {1080, 1920});
  Transform* grid = &gallery->grid->transform();
  Text* heading = uiText(s, "Grid Title", grid, {540, 1880}, {1040, 60}, 38,
                         "Screen effects: tap one, or arrows and Enter");
  heading->bold = false;
  const auto catalogue = effectCatalogue();
  // Stored in the gallery before the highlight is made, because highlightCentre reads it from
  // there.
  const GalleryGrid& layout = gallery->layout = GalleryGrid::forCount(catalogue.size());
  const float shrink = layout.scale;
  const vec2 cell = layout.cellSize();
  gallery->gridHighlight = uiImage(s, "Grid Highlight", grid, gallery->highlightCentre(0),
                                   cell - vec2(6, 4) * shrink, kAccent * vec4(1, 1, 1, 0.45f));
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const EffectInfo& e = catalogue[i];
    EffectsGallery::View v;
    // Keeps the entry's address, so the entries must live as long as the gallery does.
    v.info = &e;
    const vec2 c = layout.cellTop(i);
    v.cell = uiObject(s, std::string(e.className), grid, c - vec2(0, kThumbDrop * shrink),
                      vec2(kThumb * shrink));
    effectImage(s, e, v.cell, picture);
    v.cell->addComponent<Button>()->onClick.push_back([gallery, i] { gallery->open(i); });
    Text* label = uiText(
        s, std::string(e.className) + " Label", grid, c - vec2(0, kLabelDrop * shrink),
        {cell.x - 12 * shrink, kLabelHeight * shrink}, kLabelFont * shrink, std::string(e.title));
    label->bold = false;
    gallery->views.push_back(v);
  }

  // The detail: one effect large, its controls and its fields.
  gallery->detail = uiObject(s, "Detail", canvas, {0, 0}, {1080, 1920});
  Transform* detail = &gallery->detail->transform();
  gallery->title = uiText(s, "Effect Title", detail, {540, 1872}, {1040, 70}, 52, "");
  gallery->subtitle = uiText(s, "Effect Note", detail, {540, 1790}, {1040, 80}, 26, "");
  gallery->subtitle->bold = false;
  gallery->subtitle->color = kDim;
  gallery->backdrop = uiImage(s, "Backdrop", detail, kViewCentre, vec2(kView), vec4(1));
  for (size_t i = 0; i < catalogue.size(); ++i) {
    EffectsGallery::View& v = gallery->views[i];
    v.large = uiObject(s, std::string(catalogue[i].className) + " Large", detail, kViewCentre,
                       vec2(kView));
    v.driver = effectImage(s, catalogue[i], v.large, picture);
    v.large->getComponent<Image>()->raycastTarget = false;
  }
  button(s, "Previous", detail, {150, 965}, {260, 80}, "< Previous")->onClick.push_back([gallery] {
    gallery->select(gallery->selected() + gallery->views.size() - 1);
  });
  button(s, "All Effects", detail, {540, 965}, {320, 80}, "All effects")
      ->onClick.push_back([gallery] { gallery->showGrid(); });
  button(s, "Next", detail, {930, 965}, {260, 80}, "Next >")->onClick.push_back([gallery] {
    gallery->select(gallery->selected() + 1);
  });
  const char* pictureNames[] = {"Scene", "Panel", "Sprite"};
  // p doubles as the GalleryPicture value, and the buttons are stored in that order so setPicture
  // can light the right one.
  for (int p = 0; p < 3; ++p) {
    Image* img = nullptr;
    button(s, std::string("Picture ") + pictureNames[p], detail, {100 + 175.f * float(p), 870},
           {165, 76}, pictureNames[p], &img)
        ->onClick.push_back([gallery, p] { gallery->setPicture(GalleryPicture(p)); });
    gallery->pictureButtons.push_back(img);
  }
  button(s, "Pause", detail, {630, 870}, {165, 76}, "Pause", nullptr, &gallery->pauseLabel)
      ->onClick.push_back([gallery] { gallery->setPaused(!gallery->paused()); });
  button(s, "Step", detail, {805, 870}, {165, 76}, "Step")->onClick.push_back([gallery] {
    gallery->step();
  });
  button(s, "Reset", detail, {980, 870}, {165, 76}, "Reset")->onClick.push_back([gallery] {
    gallery->reset();
  });

  Texture& white = kit::texture(s, "Gallery White", 4, 4, [](Texture&) {});
  // The rows are made once, empty and with every track at full width; open later sets their texts,
  // sizes and places for the chosen effect.
  for (size_t r = 0; r < kMaxRows; ++r) {
    Row& row = gallery->rows[r];
    row.go = uiObject(s, "Field " + std::to_string(r), detail,
                      {540, kRowTop - kRowHeight * float(r)}, {1080, kRowHeight});
    Transform* rt = &row.go->transform();
    row.name = uiText(s, "Field Name", rt, {-330, 11}, {380, 34}, 30, "");
    row.name->alignment = Text::Align::Left;
    row.range = uiText(s, "Field Range", rt, {-330, -17}, {380, 26}, 22, "");
    row.range->alignment = Text::Align::Left;
    row.range->bold = false;
    row.range->color = kDim;
    for (size_t k = 0; k < kSegments; ++k) {
      Segment& seg = row.segments[k];
      Image* back = uiImage(s, "Track", rt, {0, 0}, {kTrackWidth, 46}, kTrack, &white);
      back->raycastTarget = true;  // a press on it starts a drag, and goes to no button beneath
      seg.rect = back->gameObject().getComponent<UIRect>();
      seg.fill =
          uiImage(s, "Track Fill", &back->transform(), {0, 0}, {kTrackWidth, 46}, kAccent, &white);
      // Makes fillAmount act as the slider's level: refreshPanel sets it to a fraction, or to 0 or
      // 1 for a choice.
      seg.fill->fill = Image::Fill::Horizontal;
      seg.text = uiText(s, "Track Value", &back->transform(), {0, 0}, {kTrackWidth, 46}, 26, "");
    }
  }
  Text* help =
      uiText(s, "Keys", detail, {540, 50}, {1060, 40}, 22,
             "Left/Right effect   1 2 3 picture   Space pause   N step   R reset   G all effects");
  help->bold = false;
  help->color = kDim;

  // Last, as it uses the views, rows, picture buttons and pause label built above. It also hides
  // either the grid or the detail view, both of which exist side by side until now.
  gallery->applyStart(start);
}

}  // namespace tr
