#pragma once
// A loaded scene: its live objects, its object templates (kept outside the live scene: they run
// no lifecycle and are never drawn), its scene systems and the per-frame component lists.
//
// While a scene builder runs, components are only attached; creation and activation run for all
// of them once the builder returns, in creation order, so builders can set fields after
// addComponent. Afterwards an object created or instantiated active runs creation and activation
// at once, as does a component added at run time.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_system.h"

namespace tr {

class Engine;

// Components that define one per-frame entry point, in the order they started. Removal leaves a
// hole that the next compaction closes, so iteration is stable while entries come and go.
class ComponentList {
 public:
  explicit ComponentList(int which) : which_(which) {}
  void add(Component* c);
  void remove(Component* c);
  template <class F>
  void forEach(F&& f) {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i)
      if (Component* c = entries_[i]) f(*c);
    if (holes_) compact();
  }
  size_t size() const { return entries_.size() - holes_; }
  // Room for `more` entries beyond those listed now.
  void reserve(size_t more) { entries_.reserve(entries_.size() + more); }

 private:
  void compact();
  int which_;
  std::vector<Component*> entries_;
  size_t holes_ = 0;
};

// Lists lent out for the length of a tree walk and taken back with their capacity, one per walk
// under way (walks nest: handlers run inside them), so walking trees during play does not touch
// the heap.
template <class T>
class ScratchLists {
 public:
  // Makes `count` spare lists of `capacity` each ahead of use.
  void prime(size_t count, size_t capacity) {
    for (; spare_.size() < count;) {
      spare_.push_back(std::make_unique<std::vector<T>>());
      spare_.back()->reserve(capacity);
    }
  }

  class Lease {
   public:
    explicit Lease(ScratchLists& from) : from_(from), list_(from.take()) {}
    ~Lease() {
      list_->clear();
      from_.spare_.push_back(std::move(list_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() const { return *list_; }
    std::vector<T>* operator->() const { return list_.get(); }

   private:
    ScratchLists& from_;
    std::unique_ptr<std::vector<T>> list_;
  };

 private:
  std::unique_ptr<std::vector<T>> take() {
    if (spare_.empty()) return std::make_unique<std::vector<T>>();
    auto list = std::move(spare_.back());
    spare_.pop_back();
    return list;
  }
  std::vector<std::unique_ptr<std::vector<T>>> spare_;
};

class Scene {
 public:
  Scene(Engine& engine, int buildIndex, std::string name);
  ~Scene();  // disables and destroys every object
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  bool building() const { return building_; }
  Assets& assets() { return assets_; }

  GameObject* createObject(std::string name, Transform* parent = nullptr);
  // An object template: kept outside the live scene until instantiated.
  GameObject* createTemplate(std::string name, Transform* parent = nullptr);

  // A copy of `original` (a template or a live object) and its hierarchy, as a child of
  // `parent` keeping the original's local placement (or at the world root when parent is null).
  // References inside the copied hierarchy point into the copy.
  GameObject* instantiate(const GameObject& original, Transform* parent);
  GameObject* instantiate(const GameObject& original, vec3 position, quat rotation,
                          Transform* parent = nullptr);

  // Destroys a scene object (with its children) or a component at the destroy stage of the
  // frame once `delaySeconds` of scaled time have passed.
  void destroy(Object& target, float delaySeconds = 0);

  // Keeps copies of the template `prefab` for reuse: `count` made now (while the scene loads),
  // and each copy of it destroyed later. instantiate(prefab) then takes a kept copy and resets
  // it to exactly what a fresh copy would be: new ids taken in the same order, the fields
  // assigned from the prefab again, the same lifecycle. Destroying a copy runs the same
  // handlers as ever; only its memory is kept. A copy whose hierarchy or components changed
  // since it was made is freed instead. False (nothing kept) when `prefab` is not a template
  // or one of its components cannot be reset by assignment (Component::reusable).
  bool poolCopies(const GameObject& prefab, int count);
  // Kept copies of `prefab` free for reuse now.
  size_t pooledCopies(const GameObject& prefab) const;

  // First active live object with that name, or with that tag.
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findComponent() const {
    for (auto& go : objects_)
      if (go && go->activeInHierarchy())
        if (T* t = go->getComponent<T>()) return t;
    return nullptr;
  }
  // Live objects in creation order (entries may be null while destruction is pending).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size() - holes_; }

  template <class T>
  T& system() {
    auto key = std::type_index(typeid(T));
    auto it = systems_.find(key);
    if (it == systems_.end()) {
      auto owned = std::make_unique<T>(*this);
      T& ref = *owned;
      systems_.emplace(key, std::move(owned));
      systemOrder_.push_back(&ref);
      return ref;
    }
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* findSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  const std::vector<SceneSystem*>& systems() const { return systemOrder_; }

  // --- Driven by the engine, one call per stage. ---
  void build(const std::function<void(Scene&)>& builder);
  void runStarts();
  void runUpdates() {
    updates_.forEach([](Component& c) { c.update(); });
  }
  void runFixedUpdates() {
    fixedUpdates_.forEach([](Component& c) { c.fixedUpdate(); });
  }
  void runLateUpdates() {
    lateUpdates_.forEach([](Component& c) { c.lateUpdate(); });
  }
  void runDestroys(double scaledNow);
  void broadcastPause(bool paused);
  size_t updateCount() const { return updates_.size(); }

 private:
  friend class GameObject;
  friend class Component;
  using Tree = std::vector<std::unique_ptr<GameObject>>;  // a hierarchy's objects, pre-order
  // `into` null: a live object (or template); else the new object is owned by `into`.
  GameObject* newObject(std::string name, Transform* parent, bool isTemplate, Tree* into = nullptr);
  GameObject* cloneTree(const GameObject& original, Transform* parent, CloneContext& ctx,
                        Tree* into = nullptr);
  GameObject* copyOf(const GameObject& original, Transform* parent, CloneContext& ctx);

  // Copies kept for reuse, by template.
  struct CopyPool {
    ObjectId prefab;
    std::vector<Tree> free;   // destroyed copies, their links inside kept
    std::vector<Tree> spare;  // emptied lists, kept for their capacity
  };
  CopyPool* poolOf(ObjectId prefab);
  static bool reusableTree(const GameObject& prefab);
  void reserveForKeptCopies();
  static bool sameShape(const GameObject& a, const GameObject& b);
  // A kept copy made live again as a copy of `original` under `parent`; null when none fits.
  GameObject* revive(CopyPool& pool, const GameObject& original, Transform* parent,
                     CloneContext& ctx);
  void reviveNode(GameObject& go, const GameObject& original, Transform* parent, CloneContext& ctx);
  // Takes a destroyed copy (handlers run, detached) out of the scene into its pool.
  void keepTree(CopyPool& pool, GameObject& root);
  void afterInstantiate(GameObject& root);

  // Lifecycle transitions.
  void activateTree(GameObject& go);    // go just became active in the hierarchy
  void deactivateTree(GameObject& go);  // go just became inactive in the hierarchy
  void awakeComponent(Component& c);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void joinLists(Component& c);
  void leaveLists(Component& c);
  void destroyNow(GameObject& go);
  void destroyComponentNow(Component& c);
  void releaseTree(GameObject& go);

  Engine& engine_;
  int buildIndex_;
  std::string name_;
  bool building_ = false;
  Assets assets_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<SceneSystem*> systemOrder_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  size_t holes_ = 0;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Component>> startBatch_;  // the round being started; keeps its capacity
  ComponentList updates_{0}, fixedUpdates_{1}, lateUpdates_{2};
  struct PendingDestroy {
    ObjectId target;
    double due;
  };
  std::vector<PendingDestroy> destroys_;
  std::vector<CopyPool> pools_;
  ScratchLists<Transform*> childLists_;
  ScratchLists<GameObject*> treeLists_;
};

}  // namespace tr
