#pragma once
// Internal to platform/physics: where Bullet's memory comes from. Bullet allocates inside a step
// whenever two objects first meet (a compound's child algorithms, a compound pair's cache of child
// pairs, their manifold lists) and whenever a compound's tree gains a leaf; none of that can be
// reserved from outside. So its allocator (btAlignedAllocSetCustomAligned, installed before
// Bullet allocates anything) hands out blocks of a few sizes from free lists: a block freed is
// kept for the next allocation of its size, a size with nothing free takes a chunk of blocks from
// the heap, and requests above the largest size go to the heap as they are. Warming fills every
// size to its warm count while a scene loads, so the frames of play find their blocks free.
//
// Blocks are never given back to the heap: the most Bullet ever held stays kept, ready.

#include <cstddef>
#include <cstdint>

namespace tr {

struct BulletHeapStats {
  size_t blocksFree = 0;  // kept, ready to hand out
  size_t blocksUsed = 0;  // handed out to Bullet now
  uint64_t chunks = 0;    // heap allocations for blocks, ever
  uint64_t large = 0;     // heap allocations above the largest block, ever
};

// Sends Bullet's allocations here; at most once, before Bullet allocates (the bridge does it as
// the program starts). Memory Bullet took before is still given back the way Bullet took it.
void installBulletHeap();
bool bulletHeapInstalled();

// Tops every block size up to its warm count (heap allocations now, so none later).
void warmBulletHeap();

BulletHeapStats bulletHeapStats();

}  // namespace tr
