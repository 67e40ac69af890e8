// The game scene's interface: the invisible touch pad that steers, the top bar with the level
// and the balance, the energy panel that rides over the runner and then docks, the drag hint and
// the loading screen. The finish panel is built with the zones (finish_area.cpp).

#include "game/game_manager.h"
#include "game/player_movement.h"
#include "platform/anim/animator.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "scenes/energy_loss_mark.h"
#include "scenes/game_scene.h"
#include "scenes/game_scene_parts.h"
#include "scenes/scene_kit.h"

namespace tr {

using namespace game_scene;
using kit::kTop;
using kit::kTopLeft;
using kit::kTopRight;
using kit::Stretch;
using kit::uiImage;
using kit::uiObject;
using kit::uiText;
constexpr vec2 kCentre{0.5f, 0.5f};
using Prop = AnimationClip::Property;

Transform* addGameInterface(Scene& s, GameManager& gm, PlayerMovement& movement,
                            Transform& barPoint) {
  Transform* barPointRef = &barPoint;
  GameObject* canvasObject = s.createObject("Canvas");
  canvasObject->addComponent<Canvas>();
  Transform* ui = &canvasObject->transform();
  Texture& rounded =
      kit::texture(s, "UI Rounded", 64, 64, [](Texture& t) { paintRoundedRect(t, 20, vec4(1)); });

  // The touch pad first, so everything drawn later sits above it; it is invisible.
  GameObject* pad = uiObject(s, "Touch Pad", ui, {540, 900}, {1080, 1600});
  kit::anchor(*pad, kCentre, Stretch::Both);  // the whole screen below the top bar
  auto* padImage = pad->addComponent<Image>();
  padImage->color = {1, 1, 1, 0};
  auto* touch = pad->addComponent<TouchPad>();
  Ref<PlayerMovement> steering(movement);
  touch->onPress.push_back([steering] {
    if (steering) steering->OnTouchStart();
  });
  touch->onRelease.push_back([steering] {
    if (steering) steering->OnTouchLeave();
  });

  // Top bar: level in the middle, coins on the right.
  gm.UIBG = uiImage(s, "Top Bar", ui, {540, 1840}, {1080, 160}, {0.05f, 0.1f, 0.2f, 0.45f});
  kit::anchor(*gm.UIBG, kTop, Stretch::Width);
  gm.TxtLevel = uiText(s, "Level Label", ui, {540, 1840}, {500, 110}, 80, "Level 1");
  kit::anchor(*gm.TxtLevel, kTop);
  GameObject* pouch = uiObject(s, "Coin Pouch", ui, {860, 1840}, {84, 84});
  auto* coinIcon = pouch->addComponent<Image>();
  coinIcon->sprite = &coinFace(s);
  coinIcon->raycastTarget = false;
  kit::anchor(*pouch, kTopRight);
  gm.TxtCoin = uiText(s, "Coin Label", ui, {1000, 1840}, {170, 90}, 64, "100");
  gm.TxtCoin->alignment = Text::Align::Left;
  kit::anchor(*gm.TxtCoin, kTopRight);
  gm.BG = gm.UIBG->transform();
  gm.CoinPauch = pouch->transform();
  gm.CoinTarget = pouch->transform();

  // Energy panel: over the runner's head while running; at the run's end it slides to its dock
  // under the top bar's left end, clear of the Level header and above the zones, where it shows
  // the energy of the throw through the flight. Its back is opaque: no gate shows through.
  constexpr vec2 kBarSize{276, 36};
  GameObject* home = uiObject(s, "Energy Home", ui, {190, 1690}, {10, 10});
  kit::anchor(*home, kTopLeft);
  GameObject* panel = uiObject(s, "Energy Panel", &home->transform(), {0, 0}, {300, 56});
  panel->setActive(false);
  uiImage(s, "Energy Frame", &panel->transform(), {0, 0}, {300, 56}, {0.08f, 0.08f, 0.12f, 1},
          &rounded);
  auto filled = [&](const char* name, vec4 color) {
    Image* img = uiImage(s, name, &panel->transform(), {0, 0}, kBarSize, color, &rounded);
    img->fill = Image::Fill::Horizontal;
    img->fillAmount = kEnergyAtLoad;
    return img;
  };
  gm.EnergyBar = filled("Energy Bar", {1, 0.82f, 0.15f, 1});
  gm.EnergyFadeRed =
      filled("Energy Fade Red", {0.8f, 1, 0.55f, 0});  // a glow over the bar on a gain
  // A loss flashes the span it took, from the new energy up to the old (see EnergyLossMark).
  gm.EnergyFadeBlack = filled("Energy Fade Black", {1, 0.18f, 0.12f, 0});
  gm.EnergyFadeBlack->setEnabled(false);
  {
    Image* mark = uiImage(s, "Energy Loss Mark", &panel->transform(), {0, 0}, kBarSize, vec4(0));
    mark->setEnabled(false);
    auto* loss = mark->gameObject().addComponent<EnergyLossMark>();
    loss->Overlay = gm.EnergyFadeBlack;
    loss->BarWidth = kBarSize.x;
    loss->BarLeft = -kBarSize.x * 0.5f;
  }
  gm.EnergyPanel = panel;
  gm.EnergybarWorldObject = barPointRef;

  // Drag hint: a finger sliding left and right along a double-headed arrow until the first
  // press, over the track ahead of the runner.
  GameObject* hint = uiObject(s, "Swipe Hint", ui, {540, 1230}, {700, 320});
  uiText(s, "Swipe Text", &hint->transform(), {0, -120}, {700, 90}, 60, "Drag to steer");
  Texture& arrow = kit::texture(s, "UI Drag Arrow", 256, 64, [](Texture& t) {
    paintDragArrow(t, {1, 1, 1, 0.95f}, {0.08f, 0.1f, 0.2f, 0.7f});
  });
  uiImage(s, "Swipe Arrow", &hint->transform(), {0, 90}, {560, 140}, vec4(1), &arrow);
  Texture& hand = kit::texture(s, "UI Pointing Hand", 128, 128, [](Texture& t) {
    paintPointingHand(t, {1, 1, 1, 1}, {0.08f, 0.1f, 0.2f, 0.9f});
  });
  // The fingertip (0.44, 0.9 of the picture) rests on the arrow.
  uiImage(s, "Swipe Finger", &hint->transform(), {0, 0}, {170, 170}, vec4(1), &hand);
  {
    auto& sweep = s.assets().create<AnimationClip>("Swipe Hint");
    sweep.length = 1.6f;
    sweep.curve("Swipe Finger", Prop::LocalPosition).keys = {
        {0, {-200, 20, 0}}, {0.8f, {200, 20, 0}}, {1.6f, {-200, 20, 0}}};
    hint->addComponent<AnimationPlayer>()->clip = sweep;
  }
  movement.SwipeUI = hint;
  movement.SwipeTouchpad = pad;

  // Loading screen last: on top, and it takes the presses while it shows.
  GameObject* loadingPanel = uiObject(s, "Loading Panel", ui, {540, 960}, {1080, 1920});
  kit::anchor(*loadingPanel, kCentre, Stretch::Both);
  gm.LoadingPanel = loadingPanel->addComponent<Image>();
  gm.LoadingPanel->color = {0.09f, 0.13f, 0.25f, 1};
  GameObject* logo = uiObject(s, "Logo", &loadingPanel->transform(), {0, 330}, {820, 240});
  logo->addComponent<Image>()->sprite = &rounded;
  logo->getComponent<Image>()->color = {1, 0.55f, 0.1f, 1};
  logo->getComponent<Image>()->raycastTarget = false;
  uiText(s, "Logo Text", &logo->transform(), {0, 0}, {800, 200}, 120,
         "THROWRUN");  // fits the panel
  gm.Logo = logo->transform();
  GameObject* loadingBox =
      uiObject(s, "Loading Container", &loadingPanel->transform(), {0, -380}, {700, 140});
  uiText(s, "Loading Text", &loadingBox->transform(), {0, 60}, {700, 70}, 52, "Loading");
  uiImage(s, "Loading Bar Back", &loadingBox->transform(), {0, -20}, {640, 44}, {1, 1, 1, 0.25f},
          &rounded);
  gm.LoadingSlider = uiImage(s, "Loading Bar", &loadingBox->transform(), {0, -20}, {640, 44},
                             {0.3f, 0.9f, 0.45f, 1}, &rounded);
  gm.LoadingSlider->fill = Image::Fill::Horizontal;
  gm.LoadingSlider->fillAmount = 0;
  gm.LoadingContainer = loadingBox->transform();
  return ui;
}

}  // namespace tr
