/*
 * Runs tweens from a pool of records. to() takes a spare record or makes one and appends it to the
 * running list; advance() moves each one on, calls its callbacks and returns finished records to
 * the pool. The records live on the heap behind pointers, so a reference to one survives growth of
 * the list, but not the reuse of its record.
 */
#include "platform/core/tween.h"

#include <algorithm>

#include "platform/core/time.h"

namespace tr {

float applyEase(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InBack: {
      constexpr float s = 1.70158f;
      return t * t * ((s + 1) * t - s);
    }
    // Starts fast and slows down: t = 0.5 gives 0.75.
    case Ease::OutQuad: return -t * (t - 2);
  }
  return t;
}

TweenSystem::TweenSystem() {
  // Records made ahead, so the first tweens of play find one spare.
  constexpr size_t kReady = 64;
  tweens_.reserve(2 * kReady);
  spare_.reserve(2 * kReady);
  for (size_t i = 0; i < kReady; ++i) spare_.push_back(std::make_unique<Tween>());
}

Tween& TweenSystem::to(const Object& target, float duration, InplaceFunction<void(float)> apply) {
  std::unique_ptr<Tween> tween;
  if (!spare_.empty()) {
    tween = std::move(spare_.back());
    spare_.pop_back();
    *tween = Tween();
  } else {
    tween = std::make_unique<Tween>();
  }
  tween->target_ = target.id();
  tween->duration_ = duration;
  tween->apply_ = std::move(apply);
  tweens_.push_back(std::move(tween));
  return *tweens_.back();
}

void TweenSystem::advance(const Time& time) {
  // Fixed before the loop, so tweens that callbacks append are not stepped until the next call.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& tw = *tweens_[i];
    if (tw.done_) continue;
    // A tween whose target is gone ends without calling apply_ or onComplete_.
    if (!ObjectRegistry::find(tw.target_)) {
      tw.done_ = true;
      continue;
    }
    tw.elapsed_ += tw.unscaled_ ? time.unscaledDeltaTime : time.deltaTime;
    // Cut to 1 so that a long frame still ends on the end value: 0.3 s of 0.2 s gives 1. A
    // duration of 0 or less finishes on the first step.
    float t = tw.duration_ > 0 ? std::min(tw.elapsed_ / tw.duration_, 1.f) : 1.f;
    tw.apply_(applyEase(tw.ease_, t));
    if (t >= 1.f) {
      tw.done_ = true;
      // The completion may start new tweens; it must not hold a reference into tweens_.
      if (auto action = std::move(tweens_[i]->onComplete_)) action();
    }
  }
  // Closes the gaps in place and keeps the order: with A done, B and C move to slots 0 and 1.
  size_t kept = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i]->done_) {
      tweens_[i]->apply_ = nullptr;
      tweens_[i]->onComplete_ = nullptr;
      spare_.push_back(std::move(tweens_[i]));
    } else {
      if (kept != i) tweens_[kept] = std::move(tweens_[i]);
      ++kept;
    }
  }
  tweens_.resize(kept);
}

void TweenSystem::clear() {
  // The records stay for the next scene's tweens; what they hold goes now.
  for (auto& tween : tweens_) {
    tween->apply_ = nullptr;
    tween->onComplete_ = nullptr;
    spare_.push_back(std::move(tween));
  }
  tweens_.clear();
}

}  // namespace tr
