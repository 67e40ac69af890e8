/*
 * Advances a 64-bit state by one multiply and add per draw; the integer and float draws all come
 * from nextU32, so each call shifts the later sequence.
 */
#include "platform/core/random.h"

namespace tr {

void Random::setSeed(uint64_t seed) {
  state_ = 0;
  nextU32();
  state_ += seed;
  nextU32();
}

uint32_t Random::nextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + kIncrement;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  // Rejection keeps the draw unbiased.
  uint32_t threshold = (0u - span) % span;
  for (;;) {
    // Draws below 2^32 mod span are thrown away: for a span of 10 those are 0 to 5, leaving
    // equally many draws for each remainder.
    uint32_t r = nextU32();
    if (r >= threshold) return static_cast<int>(static_cast<int64_t>(lo) + r % span);
  }
}

float Random::value() {
  // 24 bits spread over [0, 1] with both ends reachable.
  return static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float lo, float hi) {
  float v = value();
  // Returning hi itself avoids rounding in the sum.
  return v >= 1.f ? hi : lo + (hi - lo) * v;
}

}  // namespace tr
