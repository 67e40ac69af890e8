#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {
namespace {

// A canvas on a phone taller than its reference (540 x 1170: 420 reference pixels more up and
// down), holding a stretched backdrop with an item kept under its top, a corner item, a
// plain centred panel, and templates of a corner item: one copied afresh, one whose copies
// are kept for reuse.
class UiLayout : public EngineFixture {
 protected:
  Canvas* canvas = nullptr;
  UIRect *backdrop = nullptr, *inner = nullptr, *corner = nullptr, *middle = nullptr;
  GameObject *prefab = nullptr, *keptPrefab = nullptr;

  void SetUp() override {
    engine.setScreenSize({540, 1170});
    load([&](Scene& s) {
      GameObject* ui = s.createObject("UI");
      canvas = ui->addComponent<Canvas>();
      backdrop = rect(s, "Backdrop", ui->transform(), {540, 960}, {1080, 1920});
      backdrop->setStretch(true, true);
      inner = rect(s, "Inner", backdrop->transform(), {0, 860}, {200, 200});
      inner->setAnchor({0.5f, 1});
      corner = rect(s, "Corner", ui->transform(), {100, 1820}, {200, 200});
      corner->setAnchor({0, 1});
      middle = rect(s, "Middle", ui->transform(), {540, 960}, {400, 400});
      for (GameObject** p : {&prefab, &keptPrefab}) {
        *p = s.createTemplate("Badge");
        (*p)->transform().setLocalPosition({980, 1820, 0});
        (*p)->addComponent<UIRect>()->setAnchor({1, 1});
      }
      s.poolCopies(*keptPrefab, 1);
    });
  }

  static UIRect* rect(Scene& s, const std::string& name, Transform& parent, vec2 at, vec2 size) {
    GameObject* go = s.createObject(name, &parent);
    go->transform().setLocalPosition(vec3(at, 0));
    go->addComponent<Image>();
    auto* r = go->addComponent<UIRect>();
    r->size = size;
    return r;
  }

  // Every rect under the canvas, as screen rectangles in hierarchy order.
  std::vector<vec4> layout() const {
    std::vector<vec4> out;
    auto walk = [&](auto& self, Transform& t) -> void {
      if (auto* r = t.gameObject().getComponent<UIRect>()) {
        vec2 lo, hi;
        r->screenRect(lo, hi);
        out.emplace_back(lo, hi);
      }
      for (Transform* c : t.children()) self(self, *c);
    };
    walk(walk, canvas->transform());
    return out;
  }

  // A rect made anywhere makes every canvas lay its children out again on the next frame.
  void forcePass() { engine.scene()->createObject("Nudge")->addComponent<UIRect>(); }
};

std::string show(const std::vector<vec4>& rects) {
  std::string s;
  for (vec4 r : rects)
    s += "[" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z) + " " +
         std::to_string(r.w) + "] ";
  return s;
}

// Each change is one a layout depends on. After it, the frame's layout must be the one a pass
// forced on top of it leaves: had the canvas skipped its pass, the forced one would move what
// was missed.
TEST_F(UiLayout, EveryChangeALayoutDependsOnIsLaidOut) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the screen turned",
       [&] {
         engine.setScreenSize({1920, 1080});
       }},
      {"a phone of another shape",
       [&] {
         engine.setScreenSize({390, 844});
       }},
      {"the reference resolution",
       [&] {
         canvas->referenceResolution = {1080, 1600};
       }},
      {"an anchor",
       [&] {
         corner->setAnchor({1, 0});
       }},
      {"a parent's stretch", [&] { backdrop->setStretch(true, false); }},
      {"re-parented under a plain rect",
       [&] { corner->transform().setParent(&middle->transform(), true); }},
      {"a copy of a prefab", [&] { engine.scene()->instantiate(*prefab, &canvas->transform()); }},
      {"a kept copy used again",
       [&] {
         GameObject* copy = engine.scene()->instantiate(*keptPrefab, &canvas->transform());
         engine.scene()->destroy(*copy);
         frames(2);  // gone, and laid out since
         ASSERT_EQ(engine.scene()->pooledCopies(*keptPrefab), 1u);
         engine.scene()->instantiate(*keptPrefab, &canvas->transform());
       }},
      {"the canvas shown again on a screen that changed meanwhile",
       [&] {
         canvas->gameObject().setActive(false);
         engine.setScreenSize({1920, 1080});
         frames(1);
         canvas->gameObject().setActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh scene on the phone
    const std::vector<vec4> before = layout();
    const uint64_t passes = canvas->layoutPasses();
    c.change();
    frames(1);
    const std::vector<vec4> after = layout();
    EXPECT_GT(canvas->layoutPasses(), passes);
    EXPECT_NE(show(after), show(before)) << "the change moves something";
    forcePass();
    frames(1);
    EXPECT_EQ(show(layout()), show(after));
  }
}

// What the layout does not read (positions and sizes written by a script or an animation,
// texts, tints, objects shown and hidden) leaves the pass out, and what was written stays.
TEST_F(UiLayout, NothingItReadsChangedSkipsThePass) {
  frames(2);
  const uint64_t passes = canvas->layoutPasses();
  Text* label = middle->gameObject().addComponent<Text>();
  for (int i = 0; i < 30; ++i) {
    corner->transform().setLocalPosition({100 + i, 1820, 0});  // an animated item
    middle->size = {400 + i, 400};
    label->setText(std::to_string(i));
    middle->gameObject().getComponent<Image>()->color.a = 0.5f;
    inner->gameObject().setActive(i % 2 == 0);
    frames(1);
  }
  EXPECT_EQ(canvas->layoutPasses(), passes);
  const std::vector<vec4> now = layout();
  EXPECT_EQ(corner->transform().localPosition(), vec3(129, 1820, 0)) << "as the animation put it";
  forcePass();
  frames(1);
  EXPECT_EQ(show(layout()), show(now));
}

}  // namespace
}  // namespace tr::test
