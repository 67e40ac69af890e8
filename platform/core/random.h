#pragma once
// The shared random generator: PCG32 (O'Neill, "PCG: A Family of Simple Fast Space-Efficient
// Statistically Good Algorithms for Random Number Generation", the XSH-RR 64/32 variant with the
// reference increment). Integer ranges exclude the upper bound; float ranges include both ends.
// The same seed gives the same sequence on every machine.

#include <cstdint>

namespace tr {

class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { setSeed(seed); }
  void setSeed(uint64_t seed);

  uint32_t nextU32();
  // Uniform in [lo, hi); lo when hi <= lo.
  int range(int lo, int hi);
  // Uniform in [lo, hi], both ends possible.
  float range(float lo, float hi);
  // Uniform in [0, 1], both ends possible.
  float value();

 private:
  uint64_t state_ = 0;
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;
};

}  // namespace tr
