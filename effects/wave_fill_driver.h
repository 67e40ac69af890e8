#pragma once
// The pattern of the two wave fill drivers: the image is filled up to a level with a wave along
// the fill's edge, an edge band, and one of four fill directions chosen by a shader keyword. The
// two classes differ only in their defaults, one editing range, and what the edge is (a colour or
// a texture); the writes are the same.

#include <cstdint>
#include <iterator>

#include "effects/float_effect_driver.h"
#include "platform/render/texture.h"

namespace tr {

template <class Derived>
class WaveFillDriver : public Behaviour<Derived, EffectDriver> {
 public:
  static constexpr EditRange kImageOpacityRange{0, 1};
  // The float fields' table lists the ones written before the edge first.
  static constexpr size_t kFloatsBeforeEdge = 5;

  void SetOpacity() { this->writeImageAlpha(self().ImageOpacity); }

  // Exactly the keyword of WaveDirection is on afterwards; a value outside the four turns all off.
  void SetWaveDirection() {
    using Direction = typename Derived::Direction;
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_RIGHT"); });
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_LEFT"); });
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_UP"); });
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_BOTTOM"); });
    auto enable = [this](const char* keyword) {
      this->writeMaterial([keyword](Material& m) { m.enableKeyword(keyword); });
    };
    if (self().WaveDirection == Direction::BOTTOM) enable("_DIR_BOTTOM");
    else if (self().WaveDirection == Direction::UP) enable("_DIR_UP");
    else if (self().WaveDirection == Direction::LEFT) enable("_DIR_LEFT");
    else if (self().WaveDirection == Direction::RIGHT) enable("_DIR_RIGHT");
  }

  void update() override {
    Derived& d = self();
    SetOpacity();
    this->writeMaterial([&](Material& m) { m.setColor("_Color", d.Tintcolor); });
    const auto& floats = Derived::kProperties;
    for (size_t i = 0; i < kFloatsBeforeEdge; ++i)
      this->writeFloat(floats[i].property, d.*floats[i].field);
    // An empty texture is written too: it clears the material's edge texture.
    this->writeMaterial([&](Material& m) { setEdge(m, d.EdgeColor); });
    for (size_t i = kFloatsBeforeEdge; i < std::size(floats); ++i)
      this->writeFloat(floats[i].property, d.*floats[i].field);
    SetWaveDirection();
  }

  static constexpr std::span<const FloatProperty<Derived>> properties() {
    return Derived::kProperties;
  }

 private:
  static void setEdge(Material& m, vec4 color) { m.setColor("_EdgeColor", color); }
  static void setEdge(Material& m, const Ref<Texture>& texture) {
    m.setTexture("_EdgeColor", texture);
  }
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace tr
