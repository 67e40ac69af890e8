#include "platform/core/routine.h"

#include <algorithm>
#include <new>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace tr {

namespace {
// Clock sums of 1/60 s drift below exact tenths; a routine due within this margin is due.
constexpr double kWaitSlack = 1e-6;
// Routine frames by size class; freed frames wait here for the next routine of their class.
// Single-threaded, like the whole engine.
constexpr std::size_t kFrameGrain = 64, kFrameClasses = 64;  // pooled up to 4 KiB
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* freeFrames[kFrameClasses] = {};

std::size_t frameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = frameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = freeFrames[c]) {
    freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c* kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = frameClass(size);
  if (c >= kFrameClasses) return ::operator delete(frame);
  freeFrames[c] = new (frame) FreeFrame{freeFrames[c]};
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  const Time& t = p.scheduler->time();
  p.wait = kind;
  switch (kind) {
    case WaitKind::Scaled: p.wakeAt = t.time + seconds; break;
    case WaitKind::Real: p.wakeAt = t.unscaledTime + seconds; break;
    case WaitKind::Frame: p.afterFrame = t.frameCount; break;
    case WaitKind::None: break;
  }
}

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

bool RoutineScheduler::due(const Routine::promise_type& p) const {
  switch (p.wait) {
    case WaitKind::Scaled: return time_.time + kWaitSlack >= p.wakeAt;
    case WaitKind::Real: return time_.unscaledTime + kWaitSlack >= p.wakeAt;
    case WaitKind::Frame: return time_.frameCount > p.afterFrame;
    case WaitKind::None: return true;
  }
  return true;
}

bool RoutineScheduler::hostRunning(const Entry& e) const {
  Component* host = e.host.get();
  return host && !host->gameObject().destroyed() && host->gameObject().activeInHierarchy();
}

void RoutineScheduler::start(Component& host, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  h.promise().scheduler = this;
  // Listed before it first runs, so that stopping or deactivating its host from inside that
  // first run stops it too.
  entries_.push_back({h, Ref<Component>(host)});
  if (run(h)) return;
  for (auto& e : entries_)
    if (e.handle == h) e.handle = {};
  if (!resuming_) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::resumeDue() {
  // Routines started during this pass wait for the next one.
  const size_t n = entries_.size();
  resuming_ = true;
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (!e.handle) continue;
    if (!hostRunning(e)) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    if (!due(e.handle.promise())) continue;
    Routine::Handle h = e.handle;
    if (!run(h)) entries_[i].handle = {};  // entries_ may have grown: index again
  }
  resuming_ = false;
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

bool RoutineScheduler::run(Routine::Handle h) {
  running_.push_back(h);
  h.resume();  // may start or stop other routines
  running_.pop_back();
  auto doomed = std::find(doomed_.begin(), doomed_.end(), h);
  bool keep = !h.done() && doomed == doomed_.end();
  if (doomed != doomed_.end()) doomed_.erase(doomed);
  if (!keep) h.destroy();
  return keep;
}

void RoutineScheduler::stopAll(const Component& host) {
  for (auto& e : entries_) {
    if (e.handle && e.host.get() == &host) {
      if (std::find(running_.begin(), running_.end(), e.handle) != running_.end()) {
        doomed_.push_back(e.handle);  // on the stack now: destroyed once it suspends
        continue;
      }
      e.handle.destroy();
      e.handle = {};
    }
  }
  if (!resuming_) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace tr
