#pragma once
// Seams of the game scene for the parts built in files of their own: the interface
// (game_interface.cpp), the multiplier zones and the finish panel (finish_area.cpp), and the
// throwable kinds (throwable_templates.h). buildGameScene calls them once everything they refer
// to exists.

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "scenes/throwable_templates.h"

namespace tr {

class GameManager;
class PlayerMovement;
class Scene;
class Texture;
class Transform;

// What the finish area may hang on to.
struct GameSceneAnchors {
  Transform* canvas = nullptr;       // the game's UI canvas (reference 1080 x 1920)
  Transform* landingArea = nullptr;  // world node at the start of the landing area, past ThrowHere
  float landingLength = 0;           // length of the landing area along +z, world units
};

// The interface over the game: the touch pad that steers `movement`, the top bar, the energy
// panel drawn over `barPoint` during the run, the drag hint and the loading screen; fills the
// controller's interface fields and returns the canvas.
Transform* addGameInterface(Scene& scene, GameManager& gm, PlayerMovement& movement,
                            Transform& barPoint);
// The multiplier zones past the throw point and the finish panel with its buttons, reward
// tracker and coins; fills the controller's Reward and remaining Coins fields.
void addFinishArea(Scene& scene, GameManager& gm, const GameSceneAnchors& anchors);
// The coin's face, shared by the balance's pouch, the reward and the flying coins.
Texture& coinFace(Scene& scene);

}  // namespace tr
