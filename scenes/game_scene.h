#pragma once
// The game scene (build index 0): one level from the loading screen to the throw, built in code.

#include "platform/core/scene_system.h"

namespace tr {

class Engine;
class Scene;

// Installed by a runner whose page filled part of the loading bar before the game could start
// (a browser's downloads): the first level's course fills the rest of that bar. Taken once;
// later levels fill a bar from empty.
struct LoadingHeadStart final : EngineService {
  explicit LoadingHeadStart(float filled) : part(filled) {}
  float part;
};

// The scene's tuning, in one place (see game_scene.cpp for why each value is what it is).
namespace game_scene {
inline constexpr float kRunSpeed = 0.09f;     // 0.045 units a frame: 2.7 units/s at 60 fps
inline constexpr float kSteerClamp = 1.2f;    // half-width the runner can reach
inline constexpr float kSteerSpeed = 12;      // 1/s
inline constexpr float kEnergyAtLoad = 0.2f;  // low: the energy is earned on the run
inline constexpr float kLaneX[3] = {-0.9f, 0, 0.9f};
// What the gates see of the runner, and how wide an energy gate's trigger is: the gap between
// two neighbouring energy triggers (0.9 - 0.5) is wider than the runner's body plus the contact
// margins, so one pass fires one energy gate at most.
inline constexpr float kRunnerBodyWidth = 0.3f;
inline constexpr float kEnergyGateWidth = 0.5f;
inline constexpr float kCourseStart = 6;              // depth of row 0
inline constexpr float kRunEndZ = 6 + 20 * 1.5f + 3;  // 3 units past the last row
inline constexpr float kThrowZ = kRunEndZ + 1.5f;
// One up and one down amount is drawn per level. The downs outweigh the ups and the layouts put
// them beside the ups and in the lanes that lead there, so full energy takes steering.
inline constexpr float kGateUp[4] = {0.1f, 0.15f, 0.2f, 0.25f};
inline constexpr float kGateDown[4] = {-0.15f, -0.2f, -0.25f, -0.3f};
}  // namespace game_scene

void buildGameScene(Scene& scene);
// Adds the game scene to the engine's scene table (it must be the first, index 0) and binds the
// vibration bridge to the engine's vibration device.
int registerGameScene(Engine& engine);

}  // namespace tr
