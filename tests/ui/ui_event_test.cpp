#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {
namespace {

// A screen of the canvases' reference size, so UI positions are screen pixels.
class UiEvents : public EngineFixture {
 protected:
  std::vector<std::string> calls;

  void SetUp() override { engine.setScreenSize({1080, 1920}); }

  Transform& canvas(Scene& s, const std::string& name, int sortOrder = 0) {
    GameObject* go = s.createObject(name);
    go->addComponent<Canvas>()->sortOrder = sortOrder;
    return go->transform();
  }
  // A 200 x 200 image centred at `at`, clicking into `calls` when it is a button.
  GameObject* element(Scene& s, const std::string& name, Transform& parent, vec2 at,
                      bool button = true) {
    GameObject* go = s.createObject(name, &parent);
    go->transform().setLocalPosition(vec3(at, 0));
    go->addComponent<UIRect>()->size = {200, 200};
    go->addComponent<Image>();
    if (button)
      go->addComponent<Button>()->onClick.push_back([this, name] { calls.push_back(name); });
    return go;
  }
};

TEST_F(UiEvents, AClickIsAPressAndAReleaseOverAnInteractableButton) {
  GameObject* ok = nullptr;
  load([&](Scene& s) { ok = element(s, "OK", canvas(s, "UI"), {500, 500}); });

  tap({500, 500});
  EXPECT_EQ(calls, std::vector<std::string>{"OK"});

  press({500, 500});
  EXPECT_TRUE(ok->getComponent<Button>()->pressed());
  release({900, 900});  // slid off before letting go
  EXPECT_FALSE(ok->getComponent<Button>()->pressed());
  EXPECT_EQ(calls.size(), 1u);

  ok->getComponent<Button>()->interactable = false;
  tap({500, 500});
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(UiEvents, TheTopmostTargetTakesThePressAndItBubblesToItsButton) {
  load([&](Scene& s) {
    Transform& front = canvas(s, "Front", 5);
    Transform& back = canvas(s, "Back", 0);  // made later, drawn under: its sort order is lower
    element(s, "Front Button", front, {300, 300});
    element(s, "Back Button", back, {300, 300});
    element(s, "Under", back, {800, 800});
    GameObject* over = element(s, "Over", back, {800, 800});  // a later sibling draws on top
    // An icon inside the top button: its press is the button's.
    element(s, "Icon", over->transform(), {0, 0}, false);
    // A label over it all is no target: it lets presses through to what is under it.
    GameObject* label = s.createObject("Label", &back);
    label->transform().setLocalPosition({800, 800, 0});
    label->addComponent<UIRect>()->size = {200, 200};
    label->addComponent<Text>();
  });

  tap({300, 300});
  tap({800, 800});
  tap({100, 1800});  // nothing there
  EXPECT_EQ(calls, (std::vector<std::string>{"Front Button", "Over"}));
}

TEST_F(UiEvents, ATouchPadHearsEveryPressThatStartsOnItAndItsRelease) {
  load([&](Scene& s) {
    GameObject* pad = element(s, "Pad", canvas(s, "UI"), {540, 960}, false);
    pad->transform().setLocalScale(vec3(5));
    auto* touch = pad->addComponent<TouchPad>();
    touch->onPress.push_back([this] { calls.push_back("press"); });
    touch->onRelease.push_back([this] { calls.push_back("release"); });
  });

  press({540, 960});
  release({10, 10});  // let go off the pad: still its release
  tap({10, 10});      // starts off the pad
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
}

// A finger that came down on a cover (a loading screen) and stays down presses the pad the
// cover leaves; one that lifted first does not, and no button is clicked that way.
TEST_F(UiEvents, AFingerHeldOnACoverThatGoesPressesThePadUnderIt) {
  GameObject* cover = nullptr;
  auto build = [&](Scene& s) {
    Transform& ui = canvas(s, "UI");
    GameObject* pad = element(s, "Pad", ui, {540, 960}, false);
    pad->transform().setLocalScale(vec3(5));
    auto* touch = pad->addComponent<TouchPad>();
    touch->onPress.push_back([this] { calls.push_back("press"); });
    touch->onRelease.push_back([this] { calls.push_back("release"); });
    element(s, "Button", ui, {200, 200});
    cover = element(s, "Cover", ui, {540, 960}, false);
    cover->transform().setLocalScale(vec3(20));
  };
  load(build);
  press({540, 960});
  frames(3);
  EXPECT_TRUE(calls.empty()) << "the cover takes the press while it shows";
  cover->getComponent<Image>()->raycastTarget = false;  // as good as gone
  frames(1);
  EXPECT_EQ(calls, std::vector<std::string>{"press"});
  release({540, 960});
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));

  calls.clear();
  load(build);
  tap({540, 960});  // lifted before the cover went
  cover->setActive(false);
  frames(2);
  EXPECT_TRUE(calls.empty()) << "a lifted finger presses nothing later";

  calls.clear();
  load(build);
  press({200, 200});  // held on the cover over the button
  cover->setActive(false);
  frames(2);
  release({200, 200});
  EXPECT_TRUE(calls.empty()) << "a button is not pressed by a cover going";
}

// Screens taller or wider than the reference: anchored elements keep their distance to their
// edge of the screen, stretched ones cover it, centred ones stay in the middle; and back.
TEST_F(UiEvents, AnchorsPlaceElementsOnScreensOfAnyShape) {
  GameObject *corner = nullptr, *middle = nullptr, *backdrop = nullptr, *inner = nullptr;
  load([&](Scene& s) {
    Transform& ui = canvas(s, "UI");
    corner = element(s, "Corner", ui, {100, 1820});  // 100 from the left and from the top
    corner->getComponent<UIRect>()->setAnchor({0, 1});
    middle = element(s, "Middle", ui, {540, 960});
    backdrop = element(s, "Backdrop", ui, {540, 960}, false);
    backdrop->getComponent<UIRect>()->size = {1080, 1920};
    backdrop->getComponent<UIRect>()->setStretch(true, true);
    inner = element(s, "Inner", backdrop->transform(), {0, 860});  // 100 below its top
    inner->getComponent<UIRect>()->setAnchor({0.5f, 1});
  });
  auto centre = [](GameObject* go) {
    vec2 lo, hi;
    go->getComponent<UIRect>()->screenRect(lo, hi);
    return (lo + hi) * 0.5f;
  };
  struct Case {
    vec2 screen;
    float scale;  // screen pixels per reference pixel
  };
  for (Case c : {Case{{540, 1170}, 0.5f}, Case{{1920, 1080}, 0.5625f}, Case{{1080, 1920}, 1}}) {
    engine.setScreenSize(c.screen);
    frames(1);
    const vec2 fromCorner(100 * c.scale, c.screen.y - 100 * c.scale);
    EXPECT_LT(glm::length(centre(corner) - fromCorner), 0.01f) << c.screen.x;
    EXPECT_LT(glm::length(centre(middle) - c.screen * 0.5f), 0.01f) << c.screen.x;
    vec2 lo, hi;
    backdrop->getComponent<UIRect>()->screenRect(lo, hi);
    EXPECT_LT(glm::length(lo), 0.01f) << c.screen.x;
    EXPECT_LT(glm::length(hi - c.screen), 0.01f) << c.screen.x;
    EXPECT_LT(glm::length(centre(inner) - vec2(c.screen.x / 2, c.screen.y - 100 * c.scale)), 0.01f)
        << c.screen.x;
  }
  EXPECT_EQ(corner->transform().localPosition(), vec3(100, 1820, 0)) << "back where it was put";
}

TEST_F(UiEvents, TheBackActionClicksTheFrontmostActiveBackButtonOnly) {
  GameObject* dialog = nullptr;
  load([&](Scene& s) {
    Transform& ui = canvas(s, "UI");
    element(s, "Menu", ui, {100, 100})->getComponent<Button>()->back = true;
    dialog = element(s, "Dialog Cancel", ui, {500, 500});
    dialog->getComponent<Button>()->back = true;
    element(s, "Plain", ui, {900, 900});  // not a back button, though frontmost
  });

  auto back = [&] {
    engine.input().backRequested();
    frames(1);
    return engine.input().backTaken();
  };
  EXPECT_TRUE(back());
  dialog->setActive(false);
  EXPECT_TRUE(back());
  EXPECT_EQ(calls, (std::vector<std::string>{"Dialog Cancel", "Menu"}));

  engine.scene()->find("Menu")->getComponent<Button>()->interactable = false;
  EXPECT_FALSE(back());  // nobody took it: the runner may act on it
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace tr::test
