/*
 * Replaces the global operator new and delete of the binary it is linked into, so that tests can
 * count heap allocations. Every form of new goes through allocate, which counts only while
 * counting is on; a test zeroes allocations, switches counting on around the code it measures,
 * then reads the total.
 */
#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace tr::test::heap {

std::atomic<bool> counting = false;
std::atomic<long> allocations = 0;
// Called from inside allocate while counting is on, so an observer that itself allocates would
// call itself again without end.
void (*observer)(std::size_t) = nullptr;

void* allocate(std::size_t size, std::size_t align) {
  if (counting) {
    ++allocations;
    if (observer) observer(size);
  }
  // malloc(0) may return null, which would be taken for failure below.
  if (size == 0) size = 1;
  // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 128.
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (size + align - 1) / align * align)
                : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

// Every binary that asserts "nothing allocated" first shows that its counter sees allocations.
TEST(CountingAllocator, SeesAllocations) {
  counting = true;
  allocations = 0;
  auto* v = new std::vector<int>(100);
  counting = false;
  delete v;
  // The vector object and its buffer of 100 ints.
  EXPECT_EQ(allocations, 2);
}

}  // namespace tr::test::heap

using tr::test::heap::allocate;

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// free takes memory from both malloc and aligned_alloc, so every delete is the same.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
