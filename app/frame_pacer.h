#pragma once
// Paces a windowed game at a fixed number of frames a second whatever the display's refresh
// rate: the run advances one step a frame, so a 110 Hz display would otherwise play the run
// almost twice as fast as a 60 Hz one. A frame that comes late is not made up for by a burst:
// a slip of more than a whole frame starts the schedule again.

#include <algorithm>

namespace tr {

class FramePacer {
 public:
  explicit FramePacer(double framesPerSecond) : period_(1.0 / framesPerSecond) {}

  // After a frame was shown at `now` (seconds on a steady clock): how long to wait before the
  // next frame starts.
  double waitAfterFrame(double now) {
    if (!started_ || now - due_ > period_) {
      due_ = now;
      started_ = true;
    }
    double wait = std::max(0.0, due_ - now);
    due_ += period_;
    return wait;
  }
  // After a stop (a pause, a minimised window): the next frame goes at once.
  void restart() { started_ = false; }
  double period() const { return period_; }

 private:
  double period_;
  double due_ = 0;
  bool started_ = false;
};

}  // namespace tr
