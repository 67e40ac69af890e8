#include "scenes/pause_panel.h"

#include <algorithm>
#include <string>

#include "game/options.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/render/texture_builders.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"

namespace tr {

// ---------------------------------------------------------------- behaviour

void PausePanel::awake() {
  options::apply(engine());
  showSwitches();
  if (BtnQuit && !engine().canQuit()) BtnQuit->gameObject().setActive(false);
}

void PausePanel::start() {
  // The original alphas are recorded once, before the first fade overwrites them; reading them
  // back later would compound the fading.
  if (BtnPause)
    for (Image* image : BtnPause->gameObject().getComponentsInChildren<Image>(true))
      pauseLook_.emplace_back(image, image->color.a);
  showPauseButton();
}

// After the frame's tweens, so the button follows the cover's fade of this frame.
void PausePanel::lateUpdate() { showPauseButton(); }

// Each image gets its recorded alpha times what the cover leaves: a 0.55 background under a
// half-faded cover shows at 0.275. With no cover, or an inactive one, the button has its full
// look; under an opaque cover its images are switched off.
void PausePanel::showPauseButton() {
  const Image* cover = Cover.get();
  const float covered =
      cover && cover->isActiveAndEnabled() ? std::clamp(cover->color.a, 0.f, 1.f) : 0.f;
  for (auto& [image, alpha] : pauseLook_) {
    if (!image) continue;
    image->setEnabled(covered < 1);
    image->color.a = alpha * (1 - covered);
  }
}

// Back from another app or tab the game waits for the player instead of running on at once.
void PausePanel::onApplicationPause(bool paused) {
  // Only the leaving half acts; on the return nothing happens and the panel stays up until Resume.
  if (paused) Open();
}

bool PausePanel::isOpen() const { return Panel && Panel->activeSelf(); }

void PausePanel::Open() {
  // A second call changes nothing, so losing focus while the menu is up does not dismiss a
  // confirmation being shown.
  if (!Panel || isOpen()) return;
  showSwitches();
  Panel->setActive(true);
  // The confirmation is a child of the panel with an active flag of its own; left set, it would
  // reappear together with the panel.
  if (Confirm) Confirm->setActive(false);
  engine().setGamePaused(true);
}

void PausePanel::Resume() {
  if (Confirm) Confirm->setActive(false);
  if (Panel) Panel->setActive(false);
  engine().setGamePaused(false);
}

void PausePanel::Toggle(std::string_view key) {
  // The new state is the opposite of the stored one, not of what the switch shows, and the redraw
  // then reads it back.
  options::set(engine(), key, !options::isOn(engine(), key));
  showSwitches();
}

void PausePanel::AskReset() {
  if (Confirm) Confirm->setActive(true);
}

void PausePanel::CancelReset() {
  if (Confirm) Confirm->setActive(false);
}

// A new game from level 1: the level in progress is dropped with the rest.
void PausePanel::ConfirmReset() {
  // The cleared progress is flushed before the level loads, and Resume comes last to close the
  // panel and lift the pause that Open put on the engine.
  options::resetProgress(engine());
  engine().settings().flush();
  engine().loadScene(0);
  Resume();
}

void PausePanel::Quit() {
  // Flushed first, so the settings are written before the program is asked to end.
  engine().settings().flush();
  engine().requestQuit();
}

void PausePanel::showSwitches() {
  for (Switch& s : Switches) {
    const bool on = options::isOn(engine(), s.key);
    if (s.track) s.track->color = on ? vec4(0.25f, 0.78f, 0.4f, 1) : vec4(0.35f, 0.37f, 0.45f, 1);
    // The track is 170 wide and the knob 66, so at 45 the knob's edge is at 78 of 85, leaving a
    // margin of 7 at either end.
    if (s.knob) s.knob->transform().setLocalPosition({on ? 45.f : -45.f, 0, 0});
    if (s.state) s.state->setText(on ? "On" : "Off");
  }
}

// ---------------------------------------------------------------- the scene's part

namespace {

using kit::uiButton;
using kit::uiImage;
using kit::uiObject;
using kit::uiText;

constexpr vec4 kBackdrop{0.03f, 0.05f, 0.12f, 0.72f};  // as the finish panel's
constexpr vec4 kCard{0.12f, 0.18f, 0.35f, 0.97f};
constexpr vec4 kGreen{0.2f, 0.75f, 0.35f, 1};
constexpr vec4 kGrey{0.4f, 0.4f, 0.45f, 1};
constexpr vec4 kRed{0.85f, 0.3f, 0.25f, 1};
// The least height of what a finger presses: 136 reference pixels are 45 CSS pixels on a
// 360-wide phone, over the 44 a touch target needs.
constexpr float kTouchHeight = 136;

// The callback keeps a Ref and tests it at each press, and holds f by value, since both must
// outlast this call.
template <class F>
void bind(Button* b, const Ref<PausePanel>& panel, F f) {
  b->onClick.push_back([panel, f] {
    if (panel) f(*panel);
  });
}

}  // namespace

PausePanel& addPausePanel(Scene& s, Image* cover) {
  Texture& rounded =
      kit::texture(s, "UI Rounded", 64, 64, [](Texture& t) { paintRoundedRect(t, 20, vec4(1)); });
  Texture& pill =
      kit::texture(s, "UI Pill", 128, 64, [](Texture& t) { paintRoundedRect(t, 31, vec4(1)); });
  Texture& dot = kit::texture(s, "UI Dot", 64, 64, [](Texture& t) { paintCircle(t, vec4(1)); });

  // Above the game's canvas: drawn over everything and asked first for presses, the loading
  // screen's included.
  GameObject* root = s.createObject("Pause Canvas");
  root->addComponent<Canvas>()->sortOrder = 10;
  Transform* ui = &root->transform();
  PausePanel& pp = *root->addComponent<PausePanel>();
  Ref<PausePanel> ref(pp);

  // The top bar's pause button, at its left end; the back action presses it too.
  // 140 reference pixels are 47 CSS pixels on a 360-wide phone: a finger's target, at least 44.
  pp.BtnPause = uiButton(s, "Pause Button", ui, {96, 1840}, {140, 140}, {0.05f, 0.1f, 0.2f, 0.55f},
                         &rounded, "");
  kit::anchor(*pp.BtnPause, kit::kTopLeft);
  pp.BtnPause->back = true;
  for (float x : {-17.f, 17.f})
    uiImage(s, "Pause Bar", &pp.BtnPause->transform(), {x, 0}, {20, 56}, vec4(1), &rounded);
  bind(pp.BtnPause.get(), ref, [](PausePanel& p) { p.Open(); });
  pp.Cover = cover;

  // The panel: a backdrop that takes every press, and the card.
  GameObject* panel = uiObject(s, "Pause Panel", ui, {540, 960}, {1080, 1920});
  panel->addComponent<Image>()->color = kBackdrop;
  kit::anchor(*panel, {0.5f, 0.5f}, kit::Stretch::Both);
  Transform* p = &panel->transform();
  uiImage(s, "Pause Card", p, {0, 0}, {860, 1460}, kCard, &rounded);
  uiText(s, "Pause Title", p, {0, 610}, {800, 130}, 96, "Paused");

  pp.BtnResume = uiButton(s, "Resume", p, {0, 430}, {620, 150}, kGreen, &rounded, "Resume");
  pp.BtnResume->back = true;
  bind(pp.BtnResume.get(), ref, [](PausePanel& x) { x.Resume(); });

  // Switch rows: the name on the left, a sliding switch and its state on the right. The whole
  // row is the button.
  struct Row {
    std::string_view key;
    const char* label;
    const char* note;  // under the label, or null
  };
  float y = 250;
  for (Row row : {Row{options::kSound, "Sound", nullptr}, Row{options::kMusic, "Music", nullptr},
                  Row{options::kVibration, "Vibration", nullptr},
                  Row{options::kSmoothEdges, "Smooth Edges", "from the next start"}}) {
    std::string name(row.label);
    GameObject* go = uiObject(s, name + " Switch", p, {0, y}, {700, kTouchHeight});
    auto* back = go->addComponent<Image>();
    back->sprite = &rounded;
    back->color = {1, 1, 1, 0.08f};
    Text* label = uiText(s, name + " Label", &go->transform(), {-70, row.note ? 16.f : 0.f},
                         {520, 110}, row.note ? 48.f : 64.f, row.label);
    label->alignment = Text::Align::Left;
    if (row.note) {
      Text* note = uiText(s, name + " Note", &go->transform(), {-70, -36}, {520, 50}, 30, row.note);
      note->alignment = Text::Align::Left;
      note->color = {1, 1, 1, 0.65f};
    }
    PausePanel::Switch sw;
    sw.key = row.key;
    // The others are on unless the player said otherwise; smoothing's default depends on the
    // device, so its row is made showing it as it is.
    const bool shown = row.key != options::kSmoothEdges || options::isOn(s.engine(), row.key);
    sw.state =
        uiText(s, name + " State", &go->transform(), {95, 0}, {130, 100}, 48, shown ? "On" : "Off");
    sw.state->alignment = Text::Align::Right;
    Image* track =
        uiImage(s, name + " Track", &go->transform(), {245, 0}, {170, 80}, kGreen, &pill);
    sw.track = track;
    sw.knob = uiImage(s, name + " Knob", &track->transform(), {45, 0}, {66, 66}, vec4(1), &dot);
    sw.button = go->addComponent<Button>();
    std::string_view key = row.key;
    bind(sw.button.get(), ref, [key](PausePanel& x) { x.Toggle(key); });
    pp.Switches.push_back(sw);
    y -= 150;
  }

  pp.BtnReset = uiButton(s, "Reset Progress", p, {0, -420}, {620, kTouchHeight}, kRed, &rounded,
                         "Reset Progress");
  bind(pp.BtnReset.get(), ref, [](PausePanel& x) { x.AskReset(); });
  pp.BtnQuit = uiButton(s, "Quit", p, {0, -570}, {420, kTouchHeight}, kGrey, &rounded, "Quit");
  bind(pp.BtnQuit.get(), ref, [](PausePanel& x) { x.Quit(); });

  // The confirmation: over the panel, with its own backdrop; back cancels.
  GameObject* confirm = uiObject(s, "Reset Confirmation", p, {0, 0}, {1080, 1920});
  kit::anchor(*confirm, {0.5f, 0.5f}, kit::Stretch::Both);
  confirm->addComponent<Image>()->color = {0, 0, 0, 0.5f};
  Transform* c = &confirm->transform();
  uiImage(s, "Reset Card", c, {0, 0}, {900, 660}, kCard, &rounded);
  uiText(s, "Reset Title", c, {0, 210}, {840, 110}, 76, "Reset progress?");
  uiText(s, "Reset Detail", c, {0, 95}, {860, 64}, 40, "Level, coins and object start over.");
  uiText(s, "Reset Detail 2", c, {0, 35}, {860, 64}, 40, "The switches stay as they are.");
  pp.BtnConfirmReset =
      uiButton(s, "Confirm Reset", c, {-175, -160}, {320, kTouchHeight}, kRed, &rounded, "Reset");
  bind(pp.BtnConfirmReset.get(), ref, [](PausePanel& x) { x.ConfirmReset(); });
  pp.BtnCancelReset =
      uiButton(s, "Cancel Reset", c, {175, -160}, {320, kTouchHeight}, kGrey, &rounded, "Cancel");
  pp.BtnCancelReset->back = true;
  bind(pp.BtnCancelReset.get(), ref, [](PausePanel& x) { x.CancelReset(); });

  pp.Panel = panel;
  pp.Confirm = confirm;
  confirm->setActive(false);
  panel->setActive(false);
  return pp;
}

}  // namespace tr
