#pragma once
// Every engine object (scene object, component, asset) has a slot in one registry. A Ref names
// the slot and its generation, so it reads as empty as soon as the object is gone: references
// never dangle.

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace tr {

struct ObjectId {
  uint32_t index = 0;  // 0 is the null slot
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
  explicit operator bool() const { return index != 0; }
};

class Object;

// Process-wide slot table. Single-threaded, like the whole engine.
class ObjectRegistry {
 public:
  static ObjectId add(Object* object);
  static void remove(ObjectId id);
  static Object* find(ObjectId id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size()) return nullptr;
    const Slot& slot = s[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static size_t liveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& slots();
  static std::vector<uint32_t>& freeList();
};

class Object {
 public:
  Object() : id_(ObjectRegistry::add(this)) {}
  // A copy is a new object with a slot of its own.
  Object(const Object& other) : name(other.name), id_(ObjectRegistry::add(this)) {}
  Object& operator=(const Object& other) {
    name = other.name;
    return *this;
  }
  virtual ~Object() { ObjectRegistry::remove(id_); }

  ObjectId id() const { return id_; }

  std::string name;

 private:
  friend class Scene;
  // A copy kept for reuse gives its slot up (its Refs read empty, as for a freed object) and
  // takes a new one when it is reused, as a new object would.
  void retireId() { ObjectRegistry::remove(id_); }
  void renewId() { id_ = ObjectRegistry::add(this); }

  ObjectId id_;
};

// While an object hierarchy is being copied, every Ref copy-constructed inside the copies is
// recorded; once all copies exist, the Refs that pointed into the original hierarchy are pointed at
// the matching copies. Components therefore need no code of their own to be copyable: their
// default member-wise copy is enough.
class CloneContext {
 public:
  CloneContext();
  ~CloneContext();
  CloneContext(const CloneContext&) = delete;
  CloneContext& operator=(const CloneContext&) = delete;

  void map(ObjectId original, ObjectId copy) { remap_.push_back({original, copy}); }
  void recordRef(ObjectId* slot) { refs_.push_back(slot); }
  // Points every recorded Ref that names an original at its copy.
  void resolve();

  static CloneContext* active() { return active_; }

 private:
  struct Entry {
    ObjectId original, copy;
  };
  // Taken from the spare lists below when not nested, and given back with their capacity, so
  // copying a hierarchy during play does not touch the heap once it has been done before.
  std::vector<Entry> remap_;
  std::vector<ObjectId*> refs_;
  static inline std::vector<Entry> spareRemap_;
  static inline std::vector<ObjectId*> spareRefs_;
  CloneContext* previous_;
  static inline CloneContext* active_ = nullptr;
};

[[noreturn]] void failEmptyRef(const char* type);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
  Ref(T& object) : id_(static_cast<const Object&>(object).id()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) { record(); }
  Ref(const Ref& other) : id_(other.id_) { record(); }
  // Assignments are recorded like copies: a kept copy is reset by assigning its original's
  // fields again.
  Ref& operator=(const Ref& other) {
    id_ = other.id_;
    record();
    return *this;
  }
  Ref(Ref&& other) noexcept : id_(other.id_) { record(); }
  Ref& operator=(Ref&& other) noexcept {
    id_ = other.id_;
    record();
    return *this;
  }

  T* get() const { return static_cast<T*>(ObjectRegistry::find(id_)); }
  T* operator->() const {
    T* object = get();
    if (!object) failEmptyRef(typeid(T).name());
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }

  // Downcast; empty when the object is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  void record() {
    if (CloneContext* ctx = CloneContext::active()) ctx->recordRef(&id_);
  }
  ObjectId id_;
};

}  // namespace tr
