#pragma once
// Tweens animate one value to an end value over a duration. Start one and forget it: it ends by
// itself, and silently when its target is destroyed. Helpers for particular values (a position,
// an image's alpha, a volume) sit beside the types they animate and are built on `to`.

#include <memory>
#include <vector>

#include "platform/core/inplace_function.h"
#include "platform/core/object.h"

namespace tr {

struct Time;

enum class Ease {
  OutQuad,  // the default
  Linear,
  InBack,  // overshoots backwards first (overshoot 1.70158)
};

float applyEase(Ease ease, float t);

class Tween {
 public:
  Tween& setEase(Ease e) {
    ease_ = e;
    return *this;
  }
  // Runs on real time: goes on while the time scale is 0.
  Tween& setUnscaled(bool unscaled = true) {
    unscaled_ = unscaled;
    return *this;
  }
  Tween& onComplete(InplaceFunction<void()> action) {
    onComplete_ = std::move(action);
    return *this;
  }
  float duration() const { return duration_; }
  bool unscaled() const { return unscaled_; }

 private:
  friend class TweenSystem;
  ObjectId target_;
  float duration_ = 0;
  float elapsed_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  bool done_ = false;
  // Kept in place, so starting a tween during play costs the heap nothing once its record is
  // spare.
  InplaceFunction<void(float)> apply_;  // given the eased progress, 0 to 1 (may leave that range)
  InplaceFunction<void()> onComplete_;
};

class TweenSystem {
 public:
  TweenSystem();
  // `apply` is called with the eased progress each step while `target` lives; `target` is the
  // object whose death ends the tween.
  Tween& to(const Object& target, float duration, InplaceFunction<void(float)> apply);
  // One step of every running tween (the tween stage of the frame). Tweens started during the
  // step wait for the next.
  void advance(const Time& time);
  void clear();
  size_t count() const { return tweens_.size(); }

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<Tween>> spare_;  // finished tweens kept for reuse
};

}  // namespace tr
