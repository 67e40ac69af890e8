// Stand-ins until the finish area and the throwable components are built: the level then plays
// to the release and the thrown copy flies under plain physics.
#include "scenes/game_scene_parts.h"

namespace tr {

void addFinishArea(Scene&, GameManager&, const GameSceneAnchors&) {}
void addThrowableBehaviours(Scene&, GameManager&, const std::vector<ThrowableKit>&) {}

}  // namespace tr
