/*
 * Keeps one process-wide table of 32 names indexed by layer number; lookups scan it in order, and
 * layerMask turns the numbers found into bits.
 */
#include "platform/physics/layers.h"

#include <array>

namespace tr {

namespace {
std::array<std::string, Layers::kCount>& names() {
  static std::array<std::string, Layers::kCount> table = [] {
    std::array<std::string, Layers::kCount> t;
    t[Layers::kDefault] = "Default";
    t[Layers::kIgnoreRaycast] = "Ignore Raycast";
    t[Layers::kUI] = "UI";
    t[Layers::kGround] = "Ground";
    return t;
  }();
  return table;
}
}  // namespace

int Layers::nameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match one, at first layer
  // 1.
  if (name.empty()) return -1;
  auto& t = names();
  // When two layers share a name, the lowest number wins.
  for (int i = 0; i < kCount; ++i)
    if (t[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::layerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return names()[static_cast<size_t>(layer)];
}

void Layers::setLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return;
  names()[static_cast<size_t>(layer)] = std::move(name);
}

int layerMask(std::initializer_list<std::string_view> list) {
  unsigned mask = 0;
  for (std::string_view n : list) {
    int layer = Layers::nameToLayer(n);
    // "Default" and "Ground" give 1 | 256 = 257.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

}  // namespace tr
