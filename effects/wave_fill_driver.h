#pragma once
// The pattern of the two wave fill drivers: the image is filled up to a level with a wave along
// the fill's edge, an edge band, and one of four fill directions chosen by a shader keyword. The
// two classes share every field but the edge (a colour or a texture); they differ otherwise only
// in the fill level's default and the wave height's editing range, given here as parameters
// (a class of two constants: the WebAssembly toolchain's compiler takes no float template
// arguments).
// The writes are the same.

#include <cstdint>
#include <iterator>

#include "effects/float_effect_driver.h"
#include "platform/render/texture.h"

namespace tr {

template <class Derived, class Edge, class Limits>
class WaveFillDriver : public Behaviour<Derived, EffectDriver> {
  static constexpr float kHeightMax = Limits::kHeightMax;
  static constexpr float kFillAmount = Limits::kFillAmount;

 public:
  // Each class has a nested Direction of its own (the base differs per class).
  enum class Direction : int32_t { UP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

  vec4 Tintcolor{1, 1, 1, 1};
  float Height = 0.02f;            // wave height, fractions of the image, 0..kHeightMax
  float WaveSpeed = 5.6f;          // wave phase per second
  float WaveRange = 11.4f;         // waves across the image
  float FillAmount = kFillAmount;  // fill level, 0..1
  float LearpRange = 0.01f;        // softness of the fill edge
  Direction WaveDirection = Direction::UP;
  Edge EdgeColor{};         // a colour, or a texture that scene data owns (empty: none)
  float EdgeWidth = 0.43f;  // edge band, as a share of the wave height and more
  float EdgePower = 3.35f;  // falloff of the edge band
  float ImageOpacity = 1;   // 0..1

  static constexpr EditRange kImageOpacityRange{0, 1};
  static constexpr FloatProperty<WaveFillDriver> kProperties[] = {
      {&WaveFillDriver::Height, "Height", "_Height", {0, kHeightMax}},
      {&WaveFillDriver::WaveSpeed, "WaveSpeed", "_Speed", kOpenRange},
      {&WaveFillDriver::WaveRange, "WaveRange", "_Range", kOpenRange},
      {&WaveFillDriver::FillAmount, "FillAmount", "_FillAmount", {0, 1}},
      {&WaveFillDriver::LearpRange, "LearpRange", "_Lerp", kOpenRange},
      {&WaveFillDriver::EdgeWidth, "EdgeWidth", "_EdgeWidth", kOpenRange},
      {&WaveFillDriver::EdgePower, "EdgePower", "_EdgePower", kOpenRange},
  };
  // The float fields' table lists the ones written before the edge first.
  static constexpr size_t kFloatsBeforeEdge = 5;

  void SetOpacity() { this->writeImageAlpha(ImageOpacity); }

  // Exactly the keyword of WaveDirection is on afterwards; a value outside the four turns all off.
  void SetWaveDirection() {
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_RIGHT"); });
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_LEFT"); });
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_UP"); });
    this->writeMaterial([](Material& m) { m.disableKeyword("_DIR_BOTTOM"); });
    auto enable = [this](const char* keyword) {
      this->writeMaterial([keyword](Material& m) { m.enableKeyword(keyword); });
    };
    if (WaveDirection == Direction::BOTTOM) enable("_DIR_BOTTOM");
    else if (WaveDirection == Direction::UP) enable("_DIR_UP");
    else if (WaveDirection == Direction::LEFT) enable("_DIR_LEFT");
    else if (WaveDirection == Direction::RIGHT) enable("_DIR_RIGHT");
  }

  void update() override {
    SetOpacity();
    this->writeMaterial([&](Material& m) { m.setColor("_Color", Tintcolor); });
    for (size_t i = 0; i < kFloatsBeforeEdge; ++i)
      this->writeFloat(kProperties[i].property, this->*kProperties[i].field);
    // An empty texture is written too: it clears the material's edge texture.
    this->writeMaterial([&](Material& m) { setEdge(m, EdgeColor); });
    for (size_t i = kFloatsBeforeEdge; i < std::size(kProperties); ++i)
      this->writeFloat(kProperties[i].property, this->*kProperties[i].field);
    SetWaveDirection();
  }

  static constexpr std::span<const FloatProperty<WaveFillDriver>> properties() {
    return kProperties;
  }

 private:
  static void setEdge(Material& m, vec4 color) { m.setColor("_EdgeColor", color); }
  static void setEdge(Material& m, const Ref<Texture>& texture) {
    m.setTexture("_EdgeColor", texture);
  }
};

}  // namespace tr
