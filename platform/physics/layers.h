#pragma once
// Named physics layers. A scene object's `layer` (0..31) is one bit of a 32-bit mask; line casts
// and wheels choose the layers they see by mask. The table of names is the project's: it lives
// as long as the process, like the tags.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tr {

namespace Layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kUI = 5;
inline constexpr int kGround = 8;
inline constexpr int kCount = 32;

// Every layer, and every layer but "Ignore Raycast" (what a query sees unless it says otherwise).
inline constexpr int kAll = -1;
inline constexpr int kDefaultRaycast = ~(1 << kIgnoreRaycast);

// The layer with that name, or -1.
int nameToLayer(std::string_view name);
// The name of a layer, or "" for an unnamed or out-of-range one.
std::string layerToName(int layer);
// Names (or renames) a layer; an empty name frees it. Out-of-range layers are ignored.
void setLayerName(int layer, std::string name);
}  // namespace Layers

// The mask of the named layers; unknown names add nothing.
int layerMask(std::initializer_list<std::string_view> names);

}  // namespace tr
