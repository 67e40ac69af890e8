#pragma once
// The program's icon, painted by the program: the window's icon and the installed hicolor
// icons come from the same picture (an orange tile, a box flying along a dotted arc).

#include "platform/render/texture.h"

namespace tr {

enum class IconShape {
  Tile,      // a rounded tile with a margin, on transparency: desktops, browser tabs
  FullBleed  // the tile's colours to every edge and the picture inside the middle 80 % circle,
             // for launchers that cut their own shape out of it (maskable, home screens)
};

// The icon at `size` x `size` texels, bottom row first.
Texture paintAppIcon(int size, IconShape shape = IconShape::Tile);

}  // namespace tr
