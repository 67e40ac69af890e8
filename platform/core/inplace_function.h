#pragma once
// A move-only callable kept in a fixed buffer inside the object, never on the heap: per-event
// records (tweens, their completions) are made during play, where the frame must not allocate.
// A callable larger than the buffer does not compile; capture less (a Ref instead of a copy).

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tr {

template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
 public:
  InplaceFunction() = default;
  InplaceFunction(std::nullptr_t) {}
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, InplaceFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
      // Implicit, as it stands in for a lambda; the constraint keeps it off copies and moves.
      // NOLINTNEXTLINE(google-explicit-constructor,bugprone-forwarding-reference-overload)
      InplaceFunction(F&& f) {
    using T = std::decay_t<F>;
    static_assert(sizeof(T) <= Capacity, "callable too large to keep in place");
    static_assert(alignof(T) <= alignof(std::max_align_t), "callable over-aligned");
    static_assert(std::is_nothrow_move_constructible_v<T>, "callable must move without throwing");
    new (buffer_) T(std::forward<F>(f));
    ops_ = &kOps<T>;
  }
  InplaceFunction(InplaceFunction&& other) noexcept { take(other); }
  InplaceFunction& operator=(InplaceFunction&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  InplaceFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  InplaceFunction(const InplaceFunction&) = delete;
  InplaceFunction& operator=(const InplaceFunction&) = delete;
  ~InplaceFunction() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(Args... args) const {
    return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void*, Args&&...);
    void (*move)(void* to, void* from);  // move-constructs at `to` and destroys `from`
    void (*destroy)(void*);
  };
  template <class T>
  static constexpr Ops kOps{[](void* p, Args&&... args) -> R {
                              return (*static_cast<T*>(p))(std::forward<Args>(args)...);
                            },
                            [](void* to, void* from) {
                              new (to) T(std::move(*static_cast<T*>(from)));
                              static_cast<T*>(from)->~T();
                            },
                            [](void* p) { static_cast<T*>(p)->~T(); }};

  void take(InplaceFunction& other) noexcept {
    if (!other.ops_) return;
    other.ops_->move(buffer_, other.buffer_);
    ops_ = std::exchange(other.ops_, nullptr);
  }
  void reset() noexcept {
    if (ops_) std::exchange(ops_, nullptr)->destroy(buffer_);
  }

  alignas(std::max_align_t) unsigned char buffer_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace tr
