#pragma once
// A scene object: name, tag, layer, active flag, a transform and the components it owns.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace tr {

class Component;
class Scene;
class Transform;

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string tag = "Untagged";
  int layer = 0;  // 0..31, see PhysicsLayers

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }
  bool compareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Activating runs creation (first time), enable and pending start of the components of every
  // object that becomes active in the hierarchy; deactivating disables them and stops their
  // routines.
  void setActive(bool active);
  bool isTemplate() const { return isTemplate_; }
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects are skipped unless includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Room for `count` components, for an object that is given one during play.
  void reserveComponents(size_t count) { components_.reserve(count); }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void attach(std::unique_ptr<Component> component);
  void removeComponent(Component* component);
  // After a re-parent: runs the activation changes the move caused.
  void hierarchyChanged(bool wasActiveInHierarchy);

  Scene* scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
  bool activeSelf_ = true;
  bool isTemplate_ = false;
  bool destroyed_ = false;  // destruction is under way
  size_t slot_ = 0;         // position in the scene's object list
  ObjectId pooledFrom_;     // the template whose pool takes this copy back when destroyed
};

template <class T>
T* Component::getComponent() const {
  return gameObject().getComponent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy() && !isTemplate_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    GameObject& go = child->gameObject();
    if (!includeInactive && !go.activeSelf()) continue;
    if (T* t = go.getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto visit = [&](auto& self, const GameObject& go) -> void {
    if (!includeInactive && !go.activeSelf()) return;
    for (T* t : go.getComponents<T>()) out.push_back(t);
    for (Transform* child : go.transform().children()) self(self, child->gameObject());
  };
  visit(visit, *this);
  return out;
}

}  // namespace tr
