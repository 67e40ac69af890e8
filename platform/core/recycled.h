#pragma once
// Storage for a class whose objects are made during play (a loose part's body): the memory of
// a freed object is kept for the next one, and `reserve` makes room for some ahead, so making
// them then does not touch the heap. Memory is never given back. Single-threaded, like the
// engine.
//
//   class Rigidbody final : public Behaviour<Rigidbody>, public Recycled<Rigidbody> { ... };

#include <cstddef>
#include <new>

namespace tr {

template <class T>
class Recycled {
 public:
  static void* operator new(std::size_t size) {
    static_assert(sizeof(Block) <= sizeof(T));
    if (size != sizeof(T) || !free_) return ::operator new(size);
    Block* b = free_;
    free_ = b->next;
    --freeCount_;
    return b;
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    if (size != sizeof(T)) return ::operator delete(p);
    free_ = new (p) Block{free_};
    ++freeCount_;
  }
  // At least `count` objects' room kept free.
  static void reserve(std::size_t count) {
    while (freeCount_ < count) {
      free_ = new (::operator new(sizeof(T))) Block{free_};
      ++freeCount_;
    }
  }

 private:
  struct Block {
    Block* next;
  };
  static inline Block* free_ = nullptr;
  static inline std::size_t freeCount_ = 0;
};

}  // namespace tr
