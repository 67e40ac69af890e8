#pragma once
// The 17 obstacle templates the row generator places by code: index 0 an empty marker; 1 to 4
// energy-up gates and 5 to 8 energy-down gates (a bigger amount shows as more chevrons); 9 to 13
// obstacles of kind 3 and 14 to 16 of kind 4, which knock the runner back. Each gate has its
// trigger, its sound and, on some, an idle animation.

#include <vector>

#include "platform/core/object.h"

namespace tr {

class GameObject;
class Scene;

std::vector<Ref<GameObject>> buildObstacleTemplates(Scene& scene);

}  // namespace tr
