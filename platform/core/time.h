#pragma once
// One clock, two streams: scaled time (stops at time scale 0) and real time. Each is sampled once
// per frame; physics steps at a fixed 0.02 s of scaled time.

#include <cstdint>

namespace tr {

struct Time {
  float deltaTime = 0;          // scaled seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame
  double time = 0;              // scaled seconds since the engine started
  double unscaledTime = 0;      // real seconds since the engine started
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;        // physics step, scaled seconds
  float maximumDeltaTime = 1.f / 3.f;  // a longer real frame is cut to this
  uint64_t frameCount = 0;
};

}  // namespace tr
