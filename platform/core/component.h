#pragma once
// A component is a behaviour attached to a scene object. The engine calls its entry points at
// fixed moments of the frame (see Engine::runFrame for the order). A class pays per frame only for
// the per-frame entry points it overrides: Behaviour<T> detects them at compile time, and the scene
// keeps only those components in its per-frame lists.

#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

class Collider;
class Engine;
class GameObject;
class Input;
class Log;
class Random;
class Routine;
class Scene;
class SettingsStore;
class Transform;
class TweenSystem;
struct Collision;
struct Time;

enum EntryMask : uint32_t {
  kEntryUpdate = 1u << 0,
  kEntryFixedUpdate = 1u << 1,
  kEntryLateUpdate = 1u << 2,
};

class Component : public Object {
 public:
  Component() = default;
  Component(const Component&) = default;  // lifecycle state is reset by the scene after a copy
  ~Component() override = default;

  GameObject& gameObject() const { return *lifecycle_.gameObject; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Entry points, called by the engine. Override only those the behaviour needs.
  virtual void awake() {}                              // created (or first activated)
  virtual void onEnable() {}                           // enabled, or its object activated
  virtual void start() {}                              // before its first frame
  virtual void update() {}                             // each frame
  virtual void fixedUpdate() {}                        // each physics step, before the world steps
  virtual void lateUpdate() {}                         // after all per-frame updates
  virtual void onCollisionEnter(const Collision&) {}   // a collision of its object's body begins
  virtual void onTriggerEnter(Collider&) {}            // a collider enters a trigger (either side)
  virtual void onTriggerExit(Collider&) {}             // ... and leaves it
  virtual void onDisable() {}                          // disabled, or its object deactivated
  virtual void onDestroy() {}                          // destroyed, also at scene unload
  virtual void onApplicationPause(bool /*paused*/) {}  // app paused (true) or resumed (false)

  // Services of the engine that runs this component's scene.
  const Time& time() const;
  Input& input() const;
  Random& random() const;
  Log& log() const;
  SettingsStore& settings() const;
  TweenSystem& tweens() const;

  // Timed routines hosted on this component: they stop when it is destroyed or its object is
  // deactivated. The routine runs at once up to its first wait.
  void startRoutine(Routine routine);
  void stopAllRoutines();

  template <class T>
  T* getComponent() const;

  // Scene operations, for convenience.
  GameObject* instantiate(const GameObject& original, Transform* parent) const;
  GameObject* instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation) const;
  void destroy(Object& target, float delaySeconds = 0) const;

  virtual std::unique_ptr<Component> cloneComponent() const = 0;
  // A component whose copy can be reset to a fresh copy of `original` (the same class) by
  // assigning it; the scene keeps such copies for reuse (Scene::poolCopies). A class whose
  // destructor does work of its own says `static constexpr bool kPooled = false;`.
  virtual bool reusable() const { return false; }
  virtual void assignFrom(const Component& /*original*/) {}
  virtual uint32_t entryMask() const = 0;
  virtual const char* typeName() const = 0;
  // The tag of the concrete class, where Behaviour gives it one (componentAs).
  virtual const void* classTag() const { return nullptr; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class ComponentList;

  // Lifecycle state; never copied into a clone.
  struct State {
    GameObject* gameObject = nullptr;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;  // onEnable ran and onDisable has not yet
    bool inLists = false;
    bool pendingStart = false;
    int slot[3] = {-1, -1, -1};  // positions in the scene's update, fixed and late lists
  };
  struct LifecycleState : State {
    LifecycleState() = default;
    // A copy starts afresh.
    // NOLINTNEXTLINE(bugprone-copy-constructor-init)
    LifecycleState(const LifecycleState&) : State() {}
    LifecycleState& operator=(const LifecycleState&) { return *this; }
  };
  LifecycleState lifecycle_;
  bool enabled_ = true;
};

template <class D>
constexpr uint32_t entryMaskOf() {
  uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&D::update), void (Component::*)()>) mask |= kEntryUpdate;
  if constexpr (!std::is_same_v<decltype(&D::fixedUpdate), void (Component::*)()>)
    mask |= kEntryFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&D::lateUpdate), void (Component::*)()>)
    mask |= kEntryLateUpdate;
  return mask;
}

// Base for concrete components: copying (for templates) and the entry mask come for free.
// Base may be an abstract component class of its own (derived from Component).
template <class Derived, class Base = Component>
class Behaviour : public Base {
 public:
  using Base::Base;
  // A class with `void copied()` has it called on each new copy (to make room its copies
  // need, while the copy is made rather than in play).
  std::unique_ptr<Component> cloneComponent() const override {
    auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
    if constexpr (requires { copy->copied(); }) copy->copied();
    return copy;
  }
  uint32_t entryMask() const override { return entryMaskOf<Derived>(); }
  const char* typeName() const override { return typeid(Derived).name(); }
  bool reusable() const override {
    if constexpr (requires { Derived::kPooled; }) {
      if (!Derived::kPooled) return false;
    }
    return std::is_copy_assignable_v<Derived>;
  }
  void assignFrom(const Component& original) override {
    if constexpr (std::is_copy_assignable_v<Derived>)
      static_cast<Derived&>(*this) = static_cast<const Derived&>(original);
  }
  using TaggedClass = Derived;
  static const void* tagOfClass() { return &tag_; }
  const void* classTag() const override { return &tag_; }

 private:
  static inline char tag_ = 0;  // only its address is used: one per class
};

// A final class that is its own Behaviour: a component is one exactly when it carries its tag.
template <class T>
concept TaggedFinalComponent = std::is_final_v<T> && requires {
  typename T::TaggedClass;
} && std::is_same_v<typename T::TaggedClass, T>;

// `c` as a T, or null. Lookups run per component many times a frame (UI layout, the physics
// steps), and a failed dynamic_cast walks the class chain comparing type names: for a final
// class a compare of tags gives the same answer.
template <class T>
T* componentAs(Component* c) {
  if constexpr (TaggedFinalComponent<T>) {
    return c && c->classTag() == T::tagOfClass() ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// A member that is not carried into a copy: back-end handles (a physics body, a sound source) that
// each copy makes for itself.
template <class T>
struct NotCopied {
  T value{};
  NotCopied() = default;
  NotCopied(const NotCopied&) : value{} {}
  // Assigning (a kept copy reset from its original) makes it what a copy starts with; a
  // container keeps its capacity.
  NotCopied& operator=(const NotCopied&) {
    if constexpr (requires { value.clear(); }) value.clear();
    else value = T{};
    return *this;
  }
  T& operator*() { return value; }
  const T& operator*() const { return value; }
  T* operator->() { return &value; }
  const T* operator->() const { return &value; }
};

}  // namespace tr

// Component::getComponent is defined in game_object.h.
