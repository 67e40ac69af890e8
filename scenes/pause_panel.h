#pragma once
// The pause and options panel of the game scene, on a canvas of its own above the game's: a
// pause button on the top bar opens it, and so do the back action (Escape, a phone's or a
// browser's back) and the app losing the foreground. While it is open the game is paused (see
// Engine::setGamePaused). It offers resume, the sound, music and vibration switches, a reset of
// the progress behind a confirmation, and quit (where the program can end itself). While the loading screen covers the game there is
// nothing to pause, so the button is not shown there: it shows with the game as the cover fades.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"

namespace tr {

class Button;
class GameObject;
class Image;
class Scene;
class Text;

class PausePanel final : public Behaviour<PausePanel> {
 public:
  struct Switch {
    std::string_view key;  // options::kSound, kMusic, kVibration or kSmoothEdges
    Ref<Button> button;
    Ref<Image> track;
    Ref<Image> knob;
    Ref<Text> state;
  };

  Ref<GameObject> Panel;    // backdrop and card; inactive while the game runs
  Ref<GameObject> Confirm;  // the reset confirmation, over the panel
  Ref<Button> BtnPause, BtnResume, BtnReset, BtnConfirmReset, BtnCancelReset, BtnQuit;
  std::vector<Switch> Switches;
  // The loading screen: while it shows, the pause button is drawn only as far as the game shows
  // through it (not at all while it is opaque, and then not pressable either). The back action
  // still opens the panel there.
  Ref<Image> Cover;

  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onApplicationPause(bool paused) override;

  bool isOpen() const;
  void Open();
  void Resume();
  void Toggle(std::string_view key);
  void AskReset();
  void CancelReset();
  void ConfirmReset();
  void Quit();

 private:
  void showSwitches();
  void showPauseButton();
  // The pause button's images with the alpha the scene gave them.
  std::vector<std::pair<Ref<Image>, float>> pauseLook_;
};

// Adds the panel, its canvas and the top bar's pause button to the game scene; `cover` is the
// loading screen, if the scene has one.
PausePanel& addPausePanel(Scene& scene, Image* cover = nullptr);

}  // namespace tr
