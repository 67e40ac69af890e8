#pragma once
// The program's icon, painted by the program: the window's icon and the installed hicolor
// icons come from the same picture (an orange tile, a box flying along a dotted arc).

#include "platform/render/texture.h"

namespace tr {

// The icon at `size` x `size` texels, bottom row first.
Texture paintAppIcon(int size);

}  // namespace tr
