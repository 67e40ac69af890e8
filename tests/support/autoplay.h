#pragma once
// The autoplayer as the tests drive it: its options by name, and its levels played frame by
// frame on the test's own engine (the headless runner's loop, with the test's checks between).

#include <cstdint>
#include <optional>

#include "app/autoplayer.h"
#include "platform/core/engine.h"
#include "scenes/scene_registry.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {

// `levels` levels, the player's own choices drawn from `seed`, `choice` pressed on each finish
// panel, at `skill` (0..1; empty: drawn anew for each level).
inline AutoplayOptions autoplayOptions(int levels, uint64_t seed, FinishChoice choice,
                                       std::optional<float> skill = std::nullopt) {
  AutoplayOptions o;
  o.levels = levels;
  o.seed = seed;
  o.choice = choice;
  o.skill = skill;
  return o;
}

// Every scene of the game, as `throwrun sim` has them, with the first level loading.
inline void loadGameScenes(Engine& engine) {
  registerGameScenes(engine);
  engine.loadScene(0);
}

// Lets `player` play until it is done or stops itself, for at most the simulated time its
// options allow; `each` sees every frame just after it ran, before the player does.
template <class Each>
void autoplay(Engine& engine, Autoplayer& player, const AutoplayOptions& options, Each&& each) {
  for (int f = 0; f < options.frameBound() && player.beforeFrame(engine); ++f) {
    engine.runFrame(kFrame);
    each();
    player.afterFrame(engine);
  }
}

}  // namespace tr::test
