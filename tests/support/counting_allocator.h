#pragma once
// Heap allocations counted while `counting` is on. A test binary that compiles
// tests/support/counting_allocator.cpp has its global allocation functions replaced by counting
// ones, so such tests get a binary of their own. Atomic: the settings writer and Bullet may
// allocate on other threads.

#include <atomic>
#include <cstddef>

namespace tr::test::heap {

extern std::atomic<bool> counting;
extern std::atomic<long> allocations;

// Called for each counted allocation, before it is made (on the allocating thread); a test may
// set it to see where allocations come from. It must not allocate.
extern void (*observer)(std::size_t size);

// What the replaced functions call; a test can route another allocator (Bullet's) through it.
void* allocate(std::size_t size, std::size_t align = 0);

}  // namespace tr::test::heap
