#include "platform/physics/bullet_heap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// Under AddressSanitizer a block on a free list (all but its link to the next, which the leak
// checker must see), and the unasked-for end of one handed out, are poisoned, so use after free
// and overruns inside Bullet's blocks are still caught.
#if defined(__SANITIZE_ADDRESS__)
#define TR_BLOCKS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TR_BLOCKS_POISONED 1
#endif
#endif
#ifdef TR_BLOCKS_POISONED
#include <sanitizer/asan_interface.h>
#define TR_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TR_POISON(p, n) static_cast<void>(0)
#define TR_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace tr {

namespace {

// Every block starts with this header; Bullet gets the memory after it, 16-byte aligned.
struct alignas(16) Header {
  uint64_t magic;
  uint32_t size;   // the block size (header included), or 0 for a large allocation
  uint32_t shift;  // large: bytes from the heap allocation's start to the header
};
static_assert(sizeof(Header) == 16);
constexpr uint64_t kMagic = 0x42756c6c65744870ull;
constexpr size_t kAlign = 16;

// Block sizes, header included, about 1.5x apart. Bullet's per-pair and per-leaf objects are
// well under a kilobyte; the step's growing arrays reach a few kilobytes.
constexpr std::array<uint32_t, 19> kSizes = {32,   48,   64,   96,    128,  192,  256,
                                             384,  512,  768,  1024,  1536, 2048, 3072,
                                             4096, 6144, 8192, 12288, 16384};
// How many of each size a warmed heap keeps free: about twice the most that one level's run and
// throw took of each (measured over 30 autoplayed levels: 327 of the smallest, tens of the pair
// and leaf sizes, a few of the large).
constexpr std::array<uint16_t, kSizes.size()> kWarm = {768, 128, 64, 32, 64, 96, 32, 32, 16, 96,
                                                       16,  16,  16, 16, 8,  8,  4,  4,  4};
constexpr size_t kChunkBytes = 16384;  // blocks are taken from the heap this many bytes at a time

struct FreeBlock {
  FreeBlock* next;
};

void poisonFree([[maybe_unused]] FreeBlock* b, [[maybe_unused]] size_t blockSize) {
  TR_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), blockSize - sizeof(FreeBlock));
}

class BlockHeap {
 public:
  void* allocate(size_t size, size_t align) {
    if (align > kAlign || size > kSizes.back() - sizeof(Header)) return allocateLarge(size, align);
    const size_t c = classOf(size + sizeof(Header));
    std::lock_guard lock(mutex_);
    if (!free_[c]) addChunk(c);
    FreeBlock* b = free_[c];
    TR_UNPOISON(b, kSizes[c]);
    free_[c] = b->next;
    --freeCount_[c];
    ++used_;
    auto* h = reinterpret_cast<Header*>(b);
    h->magic = kMagic;
    h->size = kSizes[c];
    h->shift = 0;
    auto* p = reinterpret_cast<char*>(h + 1);
    std::memset(p, 0, size);  // as Bullet's own allocator hands memory out
    TR_POISON(p + size, kSizes[c] - sizeof(Header) - size);
    return p;
  }

  // False when `p` is not one of ours (Bullet took it before the heap was installed).
  bool release(void* p) {
    Header* h = static_cast<Header*>(p) - 1;
    if (h->magic != kMagic) return false;
    h->magic = 0;
    if (h->size == 0) {
      ::operator delete(reinterpret_cast<char*>(h) - h->shift, std::align_val_t(kAlign));
      return true;
    }
    const size_t c = classOf(h->size);
    std::lock_guard lock(mutex_);
    TR_UNPOISON(h, kSizes[c]);
    auto* b = reinterpret_cast<FreeBlock*>(h);
    b->next = free_[c];
    free_[c] = b;
    poisonFree(b, kSizes[c]);
    ++freeCount_[c];
    --used_;
    return true;
  }

  void warm() {
    std::lock_guard lock(mutex_);
    for (size_t c = 0; c < kSizes.size(); ++c)
      while (freeCount_[c] < kWarm[c]) addChunk(c);
  }

  BulletHeapStats stats() {
    std::lock_guard lock(mutex_);
    BulletHeapStats s;
    for (size_t n : freeCount_) s.blocksFree += n;
    s.blocksUsed = used_;
    s.chunks = chunks_;
    s.large = large_;
    return s;
  }

 private:
  static size_t classOf(size_t bytes) {
    size_t c = 0;
    while (kSizes[c] < bytes) ++c;
    return c;
  }

  void addChunk(size_t c) {
    const size_t blockSize = kSizes[c];
    const size_t count = std::max<size_t>(4, kChunkBytes / blockSize);
    auto* chunk = static_cast<char*>(::operator new(blockSize* count, std::align_val_t(kAlign)));
    ++chunks_;
    for (size_t i = count; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
      b->next = free_[c];
      free_[c] = b;
      poisonFree(b, blockSize);
    }
    freeCount_[c] += count;
  }

  void* allocateLarge(size_t size, size_t align) {
    align = std::max(align, kAlign);
    const size_t shift = align >= sizeof(Header) ? align - sizeof(Header) : 0;
    auto* base =
        static_cast<char*>(::operator new(shift + sizeof(Header) + size, std::align_val_t(kAlign)));
    // The header sits just before an `align`-aligned address.
    char* start = base + sizeof(Header);
    const auto mis = reinterpret_cast<uintptr_t>(start) % align;
    char* p = mis ? start + (align - mis) : start;
    auto* h = reinterpret_cast<Header*>(p) - 1;
    h->magic = kMagic;
    h->size = 0;
    h->shift = static_cast<uint32_t>(reinterpret_cast<char*>(h) - base);
    large_.fetch_add(1, std::memory_order_relaxed);
    std::memset(p, 0, size);
    return p;
  }

  std::mutex mutex_;
  std::array<FreeBlock*, kSizes.size()> free_{};
  std::array<size_t, kSizes.size()> freeCount_{};
  size_t used_ = 0;
  uint64_t chunks_ = 0;
  std::atomic<uint64_t> large_ = 0;
};

// Never destroyed: Bullet objects in static storage may give memory back after exit begins.
BlockHeap& heap() {
  static BlockHeap* h = new BlockHeap;
  return *h;
}

std::atomic<bool> installed = false;

void* bulletAllocate(size_t size, int alignment) {
  return heap().allocate(size, static_cast<size_t>(alignment));
}

void bulletFree(void* p) {
  if (!p || heap().release(p)) return;
  // Taken by Bullet's default allocator: the start of the allocation sits just before.
  std::free(*(static_cast<void**>(p) - 1));
}

}  // namespace

void installBulletHeap() {
  if (installed.exchange(true)) return;
  heap();
  btAlignedAllocSetCustomAligned(&bulletAllocate, &bulletFree);
}

bool bulletHeapInstalled() { return installed; }

void warmBulletHeap() {
  if (installed) heap().warm();
}

BulletHeapStats bulletHeapStats() { return heap().stats(); }

}  // namespace tr
