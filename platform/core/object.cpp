/*
 * Keeps the slot table behind Ref and redirects references after a copy. A removed slot is reused
 * under a higher generation, which is how old ids stop matching. CloneContext gathers id pairs and
 * Ref addresses until resolve joins them.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <typeinfo>

namespace tr {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::slots() {
  static std::vector<Slot> table(1);  // slot 0 stays null
  return table;
}

std::vector<uint32_t>& ObjectRegistry::freeList() {
  static std::vector<uint32_t> list;
  return list;
}

ObjectId ObjectRegistry::add(Object* object) {
  auto& s = slots();
  auto& free = freeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
    // Room to free every slot, so destroying objects never grows the free list.
    if (free.capacity() < s.capacity()) free.reserve(s.capacity());
  }
  s[index].object = object;
  return {index, s[index].generation};
}

void ObjectRegistry::remove(ObjectId id) {
  auto& s = slots();
  // A stale id is ignored; otherwise a second removal would list the slot twice and hand it to two
  // objects. After {5, 1} is removed, slot 5 is next given out as {5, 2}.
  if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
  s[id.index].object = nullptr;
  ++s[id.index].generation;  // every Ref to the old generation now reads empty
  freeList().push_back(id.index);
}

size_t ObjectRegistry::liveCount() { return slots().size() - 1 - freeList().size(); }

CloneContext::CloneContext() : previous_(active_) {
  active_ = this;
  // Only the outermost context borrows the spare lists; a nested one starts with empty lists of
  // its own and must end first, as its destructor makes the outer one active again.
  if (!previous_) {
    remap_.swap(spareRemap_);
    refs_.swap(spareRefs_);
  }
}

CloneContext::~CloneContext() {
  active_ = previous_;
  if (!previous_) {
    remap_.clear();
    refs_.clear();
    remap_.swap(spareRemap_);
    refs_.swap(spareRefs_);
  }
}

void CloneContext::resolve() {
  std::sort(remap_.begin(), remap_.end(),
            [](const Entry& a, const Entry& b) { return a.original.index < b.original.index; });
  // The recorded addresses are written through here, so those Refs must still exist and not have
  // moved. One naming an object outside the copied hierarchy finds no entry and keeps its target.
  for (ObjectId* slot : refs_) {
    auto it =
        std::lower_bound(remap_.begin(), remap_.end(), slot->index,
                         [](const Entry& e, uint32_t index) { return e.original.index < index; });
    if (it != remap_.end() && it->original == *slot) *slot = it->copy;
  }
  refs_.clear();
}

void failEmptyRef(const char* type) {
  std::fprintf(stderr, "throwrun: use of an empty reference to %s\n", type);
  std::abort();
}

}  // namespace tr
