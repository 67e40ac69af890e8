#pragma once
// Timed routines: C++20 coroutines hosted on a component.
//
//   Routine Blink() { for (;;) { flip(); co_await WaitForSeconds{0.5f}; } }
//   startRoutine(Blink());
//
// A routine runs at once up to its first wait when started, then resumes at the routine stage of
// the frame in which its wait is over. It is destroyed when it returns, when its host component is
// destroyed, or when the host's object is deactivated.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>
#include "platform/core/coroutine.h"

#include "platform/core/object.h"

namespace tr {

class Component;
class RoutineScheduler;

enum class WaitKind : uint8_t { None, Scaled, Real, Frame };

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;  // scaled or real seconds, by wait
    uint64_t afterFrame = 0;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    // Frames come from a free list kept by size, so a routine started during play costs the
    // heap nothing once a frame of its size has been used before.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits N seconds of scaled time (held while the time scale is 0).
struct WaitForSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const noexcept { return {WaitKind::Scaled, seconds}; }
};
// Waits N seconds of real time.
struct WaitForSecondsRealtime {
  float seconds;
  detail::WaitAwaiter operator co_await() const noexcept { return {WaitKind::Real, seconds}; }
};
// Waits until the next frame.
struct NextFrame {
  detail::WaitAwaiter operator co_await() const noexcept { return {WaitKind::Frame, 0}; }
};

struct Time;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {
    // Routines started during play find room.
    entries_.reserve(128);
    running_.reserve(16);
    doomed_.reserve(16);
  }
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  void start(Component& host, Routine routine);
  // Resumes every routine whose wait is over (the routine stage of the frame).
  void resumeDue();
  void stopAll(const Component& host);
  void clear();
  size_t count() const { return entries_.size(); }
  const Time& time() const { return time_; }

 private:
  struct Entry {
    Routine::Handle handle;
    Ref<Component> host;
  };
  bool due(const Routine::promise_type& p) const;
  bool hostRunning(const Entry& e) const;
  // Resumes h; false (and h destroyed) when it finished or was stopped meanwhile.
  bool run(Routine::Handle h);
  const Time& time_;
  std::vector<Entry> entries_;
  bool resuming_ = false;
  std::vector<Routine::Handle> running_;  // resumed and not yet suspended, innermost last
  std::vector<Routine::Handle> doomed_;   // stopped while running
};

}  // namespace tr
