/*
 * Moves a scene's objects and components through awake, enable, start, disable and destroy, and
 * recycles copies of templates. Instantiating builds or revives a tree, resolves its references,
 * then activates it; newly enabled components queue for runStarts, which puts them in the
 * per-frame lists once started. Destruction is queued by id and carried out in runDestroys, where
 * a finished tree is either freed or kept in a pool. Handlers can re-enter nearly all of this, so
 * flags are set before handlers are called, loops go by index or over a copied list, and removals
 * leave null holes that are closed later.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/routine.h"

namespace tr {

// ---------------------------------------------------------------- ComponentList

void ComponentList::add(Component* c) {
  // The component stores its own index for each list, negative when it is not listed. That makes a
  // second add a no-op and lets remove work without a search.
  int& slot = c->lifecycle_.slot[which_];
  if (slot >= 0) return;
  slot = static_cast<int>(entries_.size());
  entries_.push_back(c);
}

void ComponentList::remove(Component* c) {
  int& slot = c->lifecycle_.slot[which_];
  if (slot < 0) return;
  // The entry is nulled rather than erased, so a forEach under way neither skips nor repeats the
  // components behind it.
  entries_[static_cast<size_t>(slot)] = nullptr;
  slot = -1;
  ++holes_;
}

void ComponentList::compact() {
  // Slides the survivors down in order and rewrites their stored indexes. From [A, null, C], C
  // moves from index 2 to 1 and its slot must follow, or a later remove would null the wrong
  // entry.
  size_t kept = 0;
  for (Component* c : entries_) {
    if (!c) continue;
    c->lifecycle_.slot[which_] = static_cast<int>(kept);
    entries_[kept++] = c;
  }
  entries_.resize(kept);
  holes_ = 0;
}

// ---------------------------------------------------------------- Scene

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine), buildIndex_(buildIndex), name_(std::move(name)) {
  // Deep enough for the usual hierarchies and handlers nesting walks, so the first walks during
  // play find their lists ready.
  childLists_.prime(16, 64);
  treeLists_.prime(2, 256);
  destroys_.reserve(256);
  pendingStarts_.reserve(128);
  startBatch_.reserve(128);
}

Scene::~Scene() {
  // Disable everything, then destroy everything, then let the systems go. Handlers may still
  // make objects and components here, so the lists are walked by index and what they make is
  // disabled and destroyed in turn.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    // Starting at active roots is enough: deactivateTree descends into the active children, and
    // nothing below an inactive root is active in the hierarchy.
    if (go && go->activeInHierarchy() && !go->transform().parent()) deactivateTree(*go);
  }
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go) continue;
    go->destroyed_ = true;
    for (size_t k = 0; k < go->components_.size(); ++k) {
      Component& c = *go->components_[k];
      // Catches components still enabled after the first pass, such as those on objects that
      // handlers made since, so onDisable still comes before onDestroy.
      if (c.lifecycle_.enableCalled) disableComponent(c);
      if (c.lifecycle_.awoken) {
        c.lifecycle_.awoken = false;
        c.onDestroy();
      }
    }
  }
  // Parent and child links are cut across all objects before the first one is freed, so no
  // transform is left pointing at a freed relative while the list empties.
  for (auto& go : objects_)
    if (go) go->transform().children_.clear(), go->transform().parent_ = nullptr;
  objects_.clear();
  for (auto& go : templates_) go->transform().children_.clear(), go->transform().parent_ = nullptr;
  templates_.clear();
  // Kept copies had their handlers run when they were destroyed: only their memory goes.
  for (CopyPool& pool : pools_)
    for (Tree& tree : pool.free)
      for (auto& go : tree) go->transform().children_.clear(), go->transform().parent_ = nullptr;
  pools_.clear();
  Transform::hierarchyChanged();
  // systemOrder_ holds plain pointers into systems_, so it is emptied first. The systems go after
  // the objects, which keeps them available to the handlers run above.
  systemOrder_.clear();
  systems_.clear();
}

GameObject* Scene::newObject(std::string name, Transform* parent, bool isTemplate, Tree* into) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = owned.get();
  // A child of a template is a template too, whatever the caller asked for, so a template's
  // hierarchy never mixes with live objects.
  go->isTemplate_ = isTemplate || (parent && parent->gameObject().isTemplate());
  // An object made into a tree is in neither objects_ nor templates_, and its slot_ is not set
  // until revive lists it.
  if (into) {
    into->push_back(std::move(owned));
  } else if (go->isTemplate_) {
    templates_.push_back(std::move(owned));
  } else {
    // slot_ is the object's index in objects_. keepTree and releaseTree use it to reach the owning
    // pointer directly, so whatever moves entries must update it.
    go->slot_ = objects_.size();
    objects_.push_back(std::move(owned));
  }
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    Transform::hierarchyChanged();
  }
  return go;
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
  return newObject(std::move(name), parent, false);
}

GameObject* Scene::createTemplate(std::string name, Transform* parent) {
  return newObject(std::move(name), parent, true);
}

void Scene::build(const std::function<void(Scene&)>& builder) {
  // While this is set, afterInstantiate returns early, so copies made by the builder wait for the
  // two passes below like everything else.
  building_ = true;
  builder(*this);
  building_ = false;
  // Room for what joins the per-frame lists during play (copies, objects shown later).
  objects_.reserve(objects_.size() * 2);
  for (ComponentList* list : {&updates_, &fixedUpdates_, &lateUpdates_}) list->reserve(256);
  // Creation and activation for everything the builder made, in creation order.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go || !go->activeInHierarchy()) continue;
    for (size_t k = 1; k < go->components_.size(); ++k) awakeComponent(*go->components_[k]);
  }
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go || !go->activeInHierarchy()) continue;
    for (size_t k = 1; k < go->components_.size(); ++k) {
      Component& c = *go->components_[k];
      // The hierarchy is checked again for each component, since the onEnable just run may have
      // deactivated the object.
      if (c.enabled() && go->activeInHierarchy()) enableComponent(c);
    }
  }
}

// ---------------------------------------------------------------- lifecycle transitions

void Scene::awakeComponent(Component& c) {
  if (c.lifecycle_.awoken) return;
  // Set before the call, so a handler that leads back here cannot run awake twice.
  c.lifecycle_.awoken = true;
  c.awake();
}

void Scene::enableComponent(Component& c) {
  auto& s = c.lifecycle_;
  if (s.enableCalled || !s.awoken) return;
  s.enableCalled = true;
  c.onEnable();
  if (!s.enableCalled) return;  // disabled itself
  // A component that has started rejoins the per-frame lists at once; one that has not must wait
  // for runStarts, so it gets no update before its start. With pendingStart, enabling, disabling
  // and enabling again before runStarts leaves one queue entry and gives one start.
  if (s.started) {
    joinLists(c);
  } else if (!s.pendingStart) {
    s.pendingStart = true;
    pendingStarts_.emplace_back(c);
  }
}

void Scene::disableComponent(Component& c) {
  auto& s = c.lifecycle_;
  if (!s.enableCalled) return;
  // The flag is cleared and the lists are left before the handler runs, so onDisable sees a
  // component that is already out. A queued start stays queued, and runStarts drops it if the
  // component is still disabled.
  s.enableCalled = false;
  leaveLists(c);
  c.onDisable();
}

void Scene::joinLists(Component& c) {
  uint32_t mask = c.entryMask();
  if (mask & kEntryUpdate) updates_.add(&c);
  if (mask & kEntryFixedUpdate) fixedUpdates_.add(&c);
  if (mask & kEntryLateUpdate) lateUpdates_.add(&c);
}

void Scene::leaveLists(Component& c) {
  updates_.remove(&c);
  fixedUpdates_.remove(&c);
  lateUpdates_.remove(&c);
}

void Scene::activateTree(GameObject& go) {
  // Components that are switched off are awoken as well; the second loop then enables just the
  // ones that are on.
  for (size_t k = 1; k < go.components_.size(); ++k) {
    if (!go.activeInHierarchy()) return;  // a handler deactivated it again
    awakeComponent(*go.components_[k]);
  }
  for (size_t k = 1; k < go.components_.size(); ++k) {
    if (!go.activeInHierarchy()) return;
    Component& c = *go.components_[k];
    if (c.enabled()) enableComponent(c);
  }
  ScratchLists<Transform*>::Lease children(childLists_);  // handlers may re-parent
  children->assign(go.transform_->children_.begin(), go.transform_->children_.end());
  for (Transform* child : *children)
    if (child->gameObject().activeSelf_) activateTree(child->gameObject());
}

void Scene::deactivateTree(GameObject& go) {
  for (size_t k = 1; k < go.components_.size(); ++k) {
    Component& c = *go.components_[k];
    // Done before disableComponent, which returns early for a component that is already off but
    // may still host routines. If one of them is the caller, the scheduler destroys it once it
    // suspends.
    engine_.routines().stopAll(c);
    disableComponent(c);
  }
  ScratchLists<Transform*>::Lease children(childLists_);
  children->assign(go.transform_->children_.begin(), go.transform_->children_.end());
  for (Transform* child : *children)
    if (child->gameObject().activeSelf_) deactivateTree(child->gameObject());
}

void Scene::runStarts() {
  // The two lists trade buffers: both get the room either was given.
  if (startBatch_.capacity() < pendingStarts_.capacity())
    startBatch_.reserve(pendingStarts_.capacity());
  // Objects made by a start are started in the same frame.
  for (int round = 0; round < 64 && !pendingStarts_.empty(); ++round) {
    // Swapped, not moved, so neither list gives its buffer up: components enabled again and
    // again (pooled objects) queue their starts without touching the heap.
    std::swap(startBatch_, pendingStarts_);
    // Starts queued by start() land in pendingStarts_, not in the list being walked. If 64 rounds
    // do not drain the queue, the rest stays for the next call.
    for (auto& ref : startBatch_) {
      Component* c = ref.get();
      if (!c) continue;
      auto& s = c->lifecycle_;
      // Cleared ahead of the checks: a component disabled while it waited is dropped here, and
      // could not queue again if the flag stayed set.
      s.pendingStart = false;
      if (s.started || !s.enableCalled) continue;  // re-queued when enabled again
      s.started = true;
      c->start();
      // start() may have disabled the component or destroyed its object. If it was disabled and
      // enabled again, it is already listed and this add does nothing.
      if (s.enableCalled && !c->gameObject().destroyed()) joinLists(*c);
    }
    startBatch_.clear();
  }
}

void Scene::broadcastPause(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go || !go->activeInHierarchy()) continue;
    for (size_t k = 1; k < go->components_.size(); ++k) {
      Component& c = *go->components_[k];
      if (c.lifecycle_.enableCalled) c.onApplicationPause(paused);
    }
  }
}

// ---------------------------------------------------------------- instantiate

GameObject* Scene::cloneTree(const GameObject& original, Transform* parent, CloneContext& ctx,
                             Tree* into) {
  // The copy is live even when the original is a template, unless its parent is a template. No
  // handlers run while cloning; afterInstantiate does that for the whole tree.
  GameObject* copy = newObject(original.name, parent, false, into);
  copy->tag = original.tag;
  copy->layer = original.layer;
  copy->activeSelf_ = original.activeSelf_;
  const Transform& ot = *original.transform_;
  Transform& ct = *copy->transform_;
  ct.localPosition_ = ot.localPosition_;
  ct.localRotation_ = ot.localRotation_;
  ct.localScale_ = ot.localScale_;
  ct.dirty_ = true;
  // Pairs of old and new ids are gathered over the whole tree and applied by ctx.resolve() at the
  // end, because a component may refer to an object that has not been copied yet.
  ctx.map(original.id(), copy->id());
  ctx.map(ot.id(), ct.id());
  for (size_t k = 1; k < original.components_.size(); ++k) {
    std::unique_ptr<Component> c = original.components_[k]->cloneComponent();
    ctx.map(original.components_[k]->id(), c->id());
    c->lifecycle_.gameObject = copy;
    copy->components_.push_back(std::move(c));
  }
  for (Transform* child : ot.children_) cloneTree(child->gameObject(), &ct, ctx, into);
  return copy;
}

GameObject* Scene::copyOf(const GameObject& original, Transform* parent, CloneContext& ctx) {
  CopyPool* pool = original.isTemplate_ ? poolOf(original.id()) : nullptr;
  if (!pool) return cloneTree(original, parent, ctx);
  GameObject* copy = revive(*pool, original, parent, ctx);
  if (!copy) copy = cloneTree(original, parent, ctx);
  // Marks the root alone, so destroying a child of the copy frees that child. Copies cloned
  // because the pool was empty are marked too, so the pool can grow beyond its first count.
  copy->pooledFrom_ = original.id();
  return copy;
}

// ---------------------------------------------------------------- kept copies

Scene::CopyPool* Scene::poolOf(ObjectId prefab) {
  for (CopyPool& pool : pools_)
    if (pool.prefab == prefab) return &pool;
  return nullptr;
}

bool Scene::reusableTree(const GameObject& prefab) {
  for (size_t k = 1; k < prefab.components_.size(); ++k)
    if (!prefab.components_[k]->reusable()) return false;
  for (Transform* child : prefab.transform_->children_)
    if (!reusableTree(child->gameObject())) return false;
  return true;
}

// Compares component types and child counts position by position, not field values. reviveNode
// pairs the two trees by index and overwrites the fields, so a mismatch there would read the wrong
// component or run past the end.
bool Scene::sameShape(const GameObject& a, const GameObject& b) {
  if (a.components_.size() != b.components_.size() ||
      a.transform_->children_.size() != b.transform_->children_.size())
    return false;
  for (size_t k = 1; k < a.components_.size(); ++k) {
    const Component &ca = *a.components_[k], &cb = *b.components_[k];
    if (typeid(ca) != typeid(cb)) return false;
  }
  for (size_t i = 0; i < a.transform_->children_.size(); ++i)
    if (!sameShape(a.transform_->children_[i]->gameObject(),
                   b.transform_->children_[i]->gameObject()))
      return false;
  return true;
}

bool Scene::poolCopies(const GameObject& prefab, int count) {
  if (!prefab.isTemplate_ || !reusableTree(prefab)) return false;
  CopyPool* pool = poolOf(prefab.id());
  if (!pool) {
    pools_.push_back({prefab.id(), {}, {}});
    pool = &pools_.back();
  }
  const size_t first = pool->free.size();
  // A negative count becomes 0. The pool still exists then, so copies destroyed later are kept.
  const size_t n = static_cast<size_t>(std::max(0, count));
  // Twice the present need: with none kept and a count of 10 there is room for 20 trees, so copies
  // cloned beyond the count can come back without the list growing at once.
  pool->free.reserve(2 * (first + n));
  pool->spare.reserve(2 * (first + n));
  for (size_t i = 0; i < n; ++i) {
    Tree& tree = pool->free.emplace_back();
    CloneContext ctx;
    // Passing the tree keeps the new objects out of the scene's lists, and no handler runs on
    // them.
    cloneTree(prefab, nullptr, ctx, &tree);
    ctx.resolve();
  }
  reserveForKeptCopies();
  // Their slots go back in the reverse order they were taken, which leaves the registry's
  // free list as it was: later objects get the same slots as without the kept copies.
  for (size_t i = pool->free.size(); i-- > first;) {
    Tree& tree = pool->free[i];
    for (size_t j = tree.size(); j-- > 0;) {
      GameObject& go = *tree[j];
      // A kept copy reads as destroyed until reviveNode clears the mark.
      go.destroyed_ = true;
      for (size_t k = go.components_.size(); k-- > 0;) go.components_[k]->retireId();
      go.retireId();
    }
  }
  return true;
}

// Counts all pools, not just the one being filled. With 200 objects listed and 100 kept, the
// object list gets room for 300 * 3 / 2 = 450.
void Scene::reserveForKeptCopies() {
  // Room in the scene's lists for every kept copy live at once.
  size_t objects = 0, components = 0, updates = 0, fixed = 0, late = 0;
  for (const CopyPool& pool : pools_)
    for (const Tree& tree : pool.free)
      for (const auto& go : tree) {
        ++objects;
        for (size_t k = 1; k < go->components_.size(); ++k) {
          ++components;
          const uint32_t mask = go->components_[k]->entryMask();
          updates += (mask & kEntryUpdate) != 0;
          fixed += (mask & kEntryFixedUpdate) != 0;
          late += (mask & kEntryLateUpdate) != 0;
        }
      }
  // Destroyed objects leave holes until a quarter of the list is holes: room for those too.
  objects_.reserve((objects_.size() + objects) * 3 / 2);
  // (The batch being started may be under way now: runStarts gives it the same room later.)
  pendingStarts_.reserve(pendingStarts_.size() + components);
  // ComponentList::reserve takes the number of extra entries, while the vector reserves above take
  // a total.
  updates_.reserve(updates);
  fixedUpdates_.reserve(fixed);
  lateUpdates_.reserve(late);
}

size_t Scene::pooledCopies(const GameObject& prefab) const {
  for (const CopyPool& pool : pools_)
    if (pool.prefab == prefab.id()) return pool.free.size();
  return 0;
}

GameObject* Scene::revive(CopyPool& pool, const GameObject& original, Transform* parent,
                          CloneContext& ctx) {
  while (!pool.free.empty()) {
    Tree tree = std::move(pool.free.back());
    pool.free.pop_back();
    // The shape can differ if the prefab was changed after the copy was kept. Such a tree is
    // dropped when this iteration ends, and the next one is tried.
    if (tree.empty() || !sameShape(*tree.front(), original)) continue;  // freed here
    GameObject& root = *tree.front();
    // The objects join the scene in the order a fresh copy's would (pre-order).
    for (auto& go : tree) {
      go->slot_ = objects_.size();
      objects_.push_back(std::move(go));
    }
    tree.clear();
    // The list holds nothing now but still has its buffer, which keepTree takes for the next
    // destroyed copy.
    pool.spare.push_back(std::move(tree));
    reviveNode(root, original, parent, ctx);
    return &root;
  }
  return nullptr;
}

void Scene::reviveNode(GameObject& go, const GameObject& original, Transform* parent,
                       CloneContext& ctx) {
  // Ids first, as a fresh copy takes them: the object, its transform, its components.
  go.renewId();
  for (auto& c : go.components_) c->renewId();
  go.name = original.name;
  go.tag = original.tag;
  go.layer = original.layer;
  go.activeSelf_ = original.activeSelf_;
  go.isTemplate_ = false;
  go.destroyed_ = false;
  go.pooledFrom_ = {};
  const Transform& ot = *original.transform_;
  Transform& ct = *go.transform_;
  ct.localPosition_ = ot.localPosition_;
  ct.localRotation_ = ot.localRotation_;
  ct.localScale_ = ot.localScale_;
  // The cached matrix and version are reset along with the dirty mark, so nothing computed during
  // the copy's last use carries over.
  ct.world_ = mat4(1);
  ct.dirty_ = true;
  ct.version_ = 1;
  ct.parent_ = parent;
  if (parent) parent->children_.push_back(&ct);
  Transform::hierarchyChanged();
  ctx.map(original.id(), go.id());
  ctx.map(ot.id(), ct.id());
  for (size_t k = 1; k < go.components_.size(); ++k) {
    Component& c = *go.components_[k];
    const Component& from = *original.components_[k];
    c.assignFrom(from);
    // The cast assigns just the State part of lifecycle_, so members outside it keep their values.
    // The owner is set afterwards so that the reset cannot undo it.
    static_cast<Component::State&>(c.lifecycle_) = Component::State{};
    c.lifecycle_.gameObject = &go;
    ctx.map(from.id(), c.id());
  }
  // Children keep their links while kept; they are relinked in the same order.
  std::vector<Transform*>& children = ct.children_;
  const size_t n = children.size();
  ScratchLists<Transform*>::Lease kept(childLists_);
  kept->assign(children.begin(), children.end());
  // Each child adds itself to this list again in its own reviveNode call. Without the clear every
  // child would appear twice, and without the copy in kept the loop would lose its source.
  children.clear();
  for (size_t i = 0; i < n; ++i)
    reviveNode((*kept)[i]->gameObject(), ot.children_[i]->gameObject(), &ct, ctx);
}

void Scene::keepTree(CopyPool& pool, GameObject& root) {
  Tree tree;
  if (!pool.spare.empty()) {
    tree = std::move(pool.spare.back());
    pool.spare.pop_back();
  }
  // Pre-order, as the objects were made; out of the scene's lists.
  auto collect = [&](auto& self, GameObject& g) -> void {
    for (size_t k = 1; k < g.components_.size(); ++k) leaveLists(*g.components_[k]);
    // Moving the owner out leaves a null in objects_, counted as a hole and closed by runDestroys.
    // The object itself stays at its address, so the links inside the tree remain good.
    tree.push_back(std::move(objects_[g.slot_]));
    ++holes_;
    for (Transform* child : g.transform_->children_) self(self, child->gameObject());
  };
  collect(collect, root);
  // Slots go back in the order freeing would give them back: children before their parent,
  // an object's components last to first, then the object.
  auto retire = [](auto& self, GameObject& g) -> void {
    for (Transform* child : g.transform_->children_) self(self, child->gameObject());
    for (size_t k = g.components_.size(); k-- > 0;) g.components_[k]->retireId();
    g.retireId();
  };
  // The objects are not freed here, so their ids must be given up explicitly; reviveNode takes new
  // ones.
  retire(retire, root);
  pool.free.push_back(std::move(tree));
}

void Scene::afterInstantiate(GameObject& root) {
  if (building_) return;
  if (root.activeInHierarchy()) activateTree(root);
}

GameObject* Scene::instantiate(const GameObject& original, Transform* parent) {
  GameObject* copy;
  {
    CloneContext ctx;
    copy = copyOf(original, parent, ctx);
    // References are resolved before activation, so awake and onEnable already see the copy's own
    // objects.
    ctx.resolve();
  }
  afterInstantiate(*copy);
  return copy;
}

GameObject* Scene::instantiate(const GameObject& original, vec3 position, quat rotation,
                               Transform* parent) {
  GameObject* copy;
  {
    CloneContext ctx;
    copy = copyOf(original, parent, ctx);
    ctx.resolve();
  }
  // Placed before activation, so the first handlers see the final position and rotation.
  copy->transform_->setPositionAndRotation(position, rotation);
  afterInstantiate(*copy);
  return copy;
}

// ---------------------------------------------------------------- destroy

void Scene::destroy(Object& target, float delaySeconds) {
  // Stores the id, not a pointer: a target freed before its time is simply not found. A negative
  // delay counts as 0, and even then the target lasts until runDestroys.
  destroys_.push_back({target.id(), engine_.time().time + std::max(0.f, delaySeconds)});
}

void Scene::runDestroys(double now) {
  // Destroys queued by onDestroy handlers run in the same pass.
  for (int round = 0; round < 64; ++round) {
    bool any = false;
    for (size_t i = 0; i < destroys_.size(); ++i) {
      if (destroys_[i].due > now + 1e-9) continue;
      ObjectId id = destroys_[i].target;
      // Emptied before any handler runs, which marks the entry as done for the erase below. The id
      // is copied out first because a handler may queue more and move the vector's storage.
      destroys_[i].target = {};
      any = true;
      Object* o = ObjectRegistry::find(id);
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        // Templates and objects of other scenes are ignored. Below, a transform is likewise
        // refused, since an object cannot lose it on its own.
        if (!go->isTemplate_ && &go->scene() == this) destroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (!dynamic_cast<Transform*>(c) && &c->scene() == this) destroyComponentNow(*c);
      } else {
        assets_.destroy(*o);
      }
    }
    std::erase_if(destroys_, [](const PendingDestroy& d) { return !d.target; });
    if (!any) break;
  }
  // Closes the holes once they pass a quarter of the list: of 100 entries, 25 holes stay and 26
  // trigger it. Order is kept and each slot_ is rewritten to match. An object already in place is
  // moved onto itself, which unique_ptr allows.
  if (holes_ > 0 && holes_ * 4 > objects_.size()) {
    size_t kept = 0;
    for (auto& go : objects_) {
      if (!go) continue;
      go->slot_ = kept;
      objects_[kept++] = std::move(go);
    }
    objects_.resize(kept);
    holes_ = 0;
  }
}

void Scene::destroyNow(GameObject& go) {
  if (go.destroyed_) return;
  // onDisable runs here, before the tree is marked destroyed; onDestroy runs after the marks.
  if (go.activeInHierarchy()) deactivateTree(go);
  // Mark the whole tree first so handlers see it as going.
  ScratchLists<GameObject*>::Lease tree(treeLists_);
  auto collect = [&](auto& self, GameObject& g) -> void {
    g.destroyed_ = true;
    // Listing the tree up front fixes who gets onDestroy, even if a handler re-parents something.
    tree->push_back(&g);
    for (Transform* child : g.transform_->children_) self(self, child->gameObject());
  };
  collect(collect, go);
  for (GameObject* g : *tree) {
    for (size_t k = 1; k < g->components_.size(); ++k) {
      Component& c = *g->components_[k];
      // Stops routines again, since an onDisable handler may have started one after deactivateTree
      // stopped them.
      engine_.routines().stopAll(c);
      if (c.lifecycle_.awoken) {
        c.lifecycle_.awoken = false;
        c.onDestroy();
      }
    }
  }
  // Must come before keepTree, or the old parent would still list a transform that now sits in the
  // pool.
  go.transform_->detachFromParent();
  if (go.pooledFrom_) {
    auto* prefab = dynamic_cast<GameObject*>(ObjectRegistry::find(go.pooledFrom_));
    CopyPool* pool = prefab ? poolOf(go.pooledFrom_) : nullptr;
    // The copy is kept only if the template still exists, has a pool and matches in shape;
    // otherwise it is freed below.
    if (pool && sameShape(go, *prefab)) {
      keepTree(*pool, go);
      return;
    }
  }
  releaseTree(go);
}

void Scene::releaseTree(GameObject& go) {
  {
    ScratchLists<Transform*>::Lease children(childLists_);
    children->assign(go.transform_->children_.begin(), go.transform_->children_.end());
    for (Transform* child : *children) releaseTree(child->gameObject());
  }
  go.transform_->children_.clear();
  go.transform_->parent_ = nullptr;
  Transform::hierarchyChanged();
  // The per-frame lists hold plain pointers, so the components must be out of them before they are
  // freed.
  for (size_t k = 1; k < go.components_.size(); ++k) leaveLists(*go.components_[k]);
  // go is freed by the reset on the next line and must not be touched after it.
  size_t slot = go.slot_;
  objects_[slot].reset();  // frees the object and its components; their Refs read empty
  ++holes_;
}

void Scene::destroyComponentNow(Component& c) {
  GameObject& go = c.gameObject();
  engine_.routines().stopAll(c);
  if (c.lifecycle_.enableCalled) disableComponent(c);
  // Does nothing for a component that is not listed; it makes sure no per-frame list still points
  // at c when it is removed.
  leaveLists(c);
  if (c.lifecycle_.awoken) {
    c.lifecycle_.awoken = false;
    c.onDestroy();
  }
  go.removeComponent(&c);
}

GameObject* Scene::find(std::string_view name) const {
  // Scans in creation order, so the oldest match wins. Null entries are holes left by destroyed
  // objects.
  for (auto& go : objects_)
    if (go && go->name == name && go->activeInHierarchy()) return go.get();
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  for (auto& go : objects_)
    if (go && go->tag == tag && go->activeInHierarchy()) return go.get();
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (go && go->tag == tag && go->activeInHierarchy()) out.push_back(go.get());
  return out;
}

}  // namespace tr
