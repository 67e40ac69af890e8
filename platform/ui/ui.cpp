#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_tweens.h"

namespace tr {

// ---------------------------------------------------------------- UIRect

void UIRect::screenRect(vec2& min, vec2& max) const {
  vec3 p = transform().position();
  vec3 s = transform().lossyScale();
  // The absolute scale keeps min below max when an element is mirrored. Rotation is not
  // considered. At position (100, 50), size (200, 80), scale 0.5 and pivot (0.5, 0.5), the extent
  // is (100, 40) and the rectangle runs from (50, 30) to (150, 70).
  vec2 extent = size * vec2(std::fabs(s.x), std::fabs(s.y));
  min = vec2(p) - pivot * extent;
  max = min + extent;
}

bool UIRect::contains(vec2 q) const {
  vec2 lo, hi;
  screenRect(lo, hi);
  return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y;
}

void UIRect::setAnchor(vec2 at) {
  if (at == anchor_) return;
  anchor_ = at;
  ++layoutVersion_;
}

void UIRect::setStretch(bool width, bool height) {
  if (width == stretchWidth_ && height == stretchHeight_) return;
  stretchWidth_ = width;
  stretchHeight_ = height;
  ++layoutVersion_;
}

void UIRect::fitToParent(vec2 extra) {
  const vec2 shift = (anchor_ - 0.5f) * extra;
  const vec2 grow{stretchWidth_ ? extra.x : 0.f, stretchHeight_ ? extra.y : 0.f};
  if (shift != shifted_) {
    Transform& t = transform();
    t.setLocalPosition(t.localPosition() + vec3(shift - shifted_, 0));
    shifted_ = shift;
  }
  if (grow != grown_) {
    size += grow - grown_;
    grown_ = grow;
  }
  // Only a stretched element changes its children's area; the others' children keep theirs.
  if (grow == vec2(0) && !stretchWidth_ && !stretchHeight_) return;
  for (Transform* child : transform().children())
    if (auto* rect = child->gameObject().getComponent<UIRect>()) rect->fitToParent(grow);
}

// ---------------------------------------------------------------- Canvas

void Canvas::onEnable() {
  // Adding ignores a canvas already listed, so enabling it again is harmless. Fitting at once
  // gives its elements screen positions before the next afterInput.
  scene().system<UIEventSystem>().add(*this);
  fitToScreen(engine().screenSize());
}

float Canvas::scaleFactor() const { return transform().localScale().x; }

void Canvas::fitToScreen(vec2 screen) {
  float s = std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  if (!(s > 0)) s = 1;
  vec2 offset = (screen - referenceResolution * s) * 0.5f;
  Transform& t = transform();
  if (t.localPosition() != vec3(offset, 0)) t.setLocalPosition(vec3(offset, 0));
  if (t.localScale() != vec3(s)) t.setLocalScale(vec3(s));
  area_ = glm::max(referenceResolution, screen / s);
  const vec2 extra = area_ - referenceResolution;
  // Fitted for this extra area, with no rect or hierarchy changed since: every child is where
  // another pass would leave it.
  const uint64_t version = Transform::hierarchyVersion() + UIRect::layoutVersion();
  if (*fittedVersion_ == version && *fittedExtra_ == extra) return;
  *fittedVersion_ = version;
  *fittedExtra_ = extra;
  ++layoutPasses_;
  for (Transform* child : t.children())
    if (auto* rect = child->gameObject().getComponent<UIRect>()) rect->fitToParent(extra);
}

// ---------------------------------------------------------------- Image, Text, Button

Material& Image::materialForRendering() const {
  if (Material* m = material.get()) return *m;
  // Looked up by name, so changing a property of the returned material affects every image without
  // its own.
  return engine().assets().findOrCreate<Material>("UI Default",
                                                  [](Material& m) { m.shader = "ui"; });
}

void Text::setText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  Trace& trace = engine().trace();
  if (trace.on()) trace.event("text").str("object", gameObject().name).str("text", text_).end();
}

namespace {
void callBindings(std::vector<std::function<void()>>& bindings) {
  // The bindings there at the start, in order. Each runs from a moved-out copy, so a binding
  // that adds to the list cannot pull the callable from under itself, and the call copies
  // neither the list nor a callable (no heap). A binding put in its slot meanwhile is kept.
  const size_t n = bindings.size();
  // The second test stops the loop if a binding shortens the list.
  for (size_t i = 0; i < n && i < bindings.size(); ++i) {
    std::function<void()> f = std::move(bindings[i]);
    // While a binding runs its slot is empty, so a nested call on the same list skips it instead
    // of recursing.
    bindings[i] = nullptr;
    if (f) f();
    if (i < bindings.size() && !bindings[i]) bindings[i] = std::move(f);
  }
}
}  // namespace

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  callBindings(onClick);
}

// ---------------------------------------------------------------- event routing

void UIEventSystem::add(Canvas& c) {
  for (auto& r : canvases_)
    if (r.get() == &c) return;
  canvases_.emplace_back(c);
}

// Returns the shared ordered_ list, which the next call clears and refills, so don't keep the
// reference across calls.
const std::vector<Canvas*>& UIEventSystem::canvases() {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  ordered_.clear();
  for (auto& r : canvases_) {
    if (!r->isActiveAndEnabled()) continue;
    // An insertion sort: stable, and without stable_sort's temporary buffer (a few canvases).
    Canvas* c = r.get();
    // Inserting after equal orders keeps ties in registration order: orders 0, 1, 0 end up as
    // first, third, second.
    auto at = std::upper_bound(ordered_.begin(), ordered_.end(), c,
                               [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    ordered_.insert(at, c);
  }
  return ordered_;
}

namespace {
bool isTarget(const GameObject& go) {
  if (auto* img = go.getComponent<Image>(); img && img->enabled() && img->raycastTarget)
    return true;
  if (auto* txt = go.getComponent<Text>(); txt && txt->enabled() && txt->raycastTarget) return true;
  return false;
}

// Depth-first in draw order; the last hit is the topmost.
void hitWalk(GameObject& go, vec2 q, GameObject*& best) {
  // An inactive object hides its whole subtree. Children are visited even when the parent is
  // missed, so one reaching outside its parent's rectangle can still be hit.
  if (!go.activeSelf()) return;
  if (isTarget(go))
    if (auto* rect = go.getComponent<UIRect>(); rect && rect->contains(q)) best = &go;
  for (Transform* child : go.transform().children()) hitWalk(child->gameObject(), q, best);
}

// Depth-first in draw order; the last one found is the frontmost.
void backWalk(GameObject& go, Button*& best) {
  if (!go.activeSelf()) return;
  if (auto* b = go.getComponent<Button>(); b && b->back && b->enabled() && b->interactable)
    best = b;
  for (Transform* child : go.transform().children()) backWalk(child->gameObject(), best);
}

template <class T>
T* upTo(GameObject* go) {
  // The search starts at the object itself, so pressing a label or icon inside a button finds that
  // button. Disabled components are passed over and the climb continues.
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (T* c = t->gameObject().getComponent<T>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}
}  // namespace

GameObject* UIEventSystem::hit(vec2 q) {
  GameObject* best = nullptr;
  // Canvases come in ascending order and share one result, so a hit on a later canvas replaces an
  // earlier one.
  for (Canvas* c : canvases()) hitWalk(c->gameObject(), q, best);
  return best;
}

void UIEventSystem::afterInput() {
  Engine& engine = scene_.engine();
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  for (auto& c : canvases_)
    if (c->isActiveAndEnabled()) c->fitToScreen(engine.screenSize());

  Input& in = engine.input();
  if (in.back() && !in.backTaken()) {
    Button* front = nullptr;
    for (Canvas* c : canvases()) backWalk(c->gameObject(), front);
    if (front) {
      in.takeBack();
      front->click();
    }
  }
  if (in.pointerDown()) {
    GameObject* target = hit(in.pointerPosition());
    pressedButton_ = upTo<Button>(target);
    pressedPad_ = upTo<TouchPad>(target);
    // A press on a cover that only blocks (the loading screen) waits under it: see below.
    coveringTarget_ = pressedButton_ || pressedPad_ ? nullptr : target;
    if (Button* b = pressedButton_.get()) b->pressed_ = b->interactable;
    if (TouchPad* pad = pressedPad_.get()) callBindings(pad->onPress);
  } else if (in.pointerHeld() && coveringTarget_.id() != ObjectId{}) {
    // A finger held on a cover that goes presses the touch pad it uncovers, as if it had come
    // down now; a button under it is not pressed, as no one aimed at it.
    GameObject* cover = coveringTarget_.get();
    if (!cover || !cover->activeInHierarchy() || !isTarget(*cover)) {
      coveringTarget_ = nullptr;
      pressedPad_ = upTo<TouchPad>(hit(in.pointerPosition()));
      if (TouchPad* pad = pressedPad_.get()) callBindings(pad->onPress);
    }
  }
  if (in.pointerUp()) {
    if (TouchPad* pad = pressedPad_.get()) callBindings(pad->onRelease);
    if (Button* b = pressedButton_.get()) {
      bool wasPressed = b->pressed_;
      b->pressed_ = false;
      if (wasPressed && upTo<Button>(hit(in.pointerPosition())) == b) b->click();
    }
    pressedButton_.reset();
    pressedPad_.reset();
    coveringTarget_ = nullptr;
  }
}

// ---------------------------------------------------------------- tweens

Tween& tweenAlpha(Image& image, float to, float seconds) {
  Ref<Image> ref(image);
  // The start value is read when the tween is created, not at its first step. From 1 to 0.25, k =
  // 0.5 gives 1 - 0.75 * 0.5 = 0.625.
  float from = image.color.a;
  return image.tweens().to(image, seconds,
                           [ref, from, to](float k) { ref->color.a = from + (to - from) * k; });
}

Tween& tweenFill(Image& image, float to, float seconds) {
  Ref<Image> ref(image);
  float from = image.fillAmount;
  return image.tweens().to(image, seconds,
                           [ref, from, to](float k) { ref->fillAmount = from + (to - from) * k; });
}

Tween& tweenAlpha(Text& text, float to, float seconds) {
  Ref<Text> ref(text);
  float from = text.color.a;
  return text.tweens().to(text, seconds,
                          [ref, from, to](float k) { ref->color.a = from + (to - from) * k; });
}

}  // namespace tr
