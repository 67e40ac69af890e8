/*
 * Keeps an object's components and its active state, and tells the scene when a change of either
 * must wake, enable or disable something. An object counts as active only if it and all its
 * ancestors have their own flag set and it is no template. While the scene is building, or for a
 * template, changes are only recorded and no activation call is made.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/scene.h"

namespace tr {

GameObject::GameObject(Scene& scene, std::string n) : scene_(&scene) {
  name = std::move(n);
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  // Set up by hand rather than through attach, so the transform is always the first component and
  // gets no awake or enable call here.
  t->lifecycle_.gameObject = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go in reverse order so the transform, which others may read, goes last.
  while (!components_.empty()) components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
  if (isTemplate_) return false;
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  const bool parentActive =
      !isTemplate_ &&
      (!transform_->parent() || transform_->parent()->gameObject().activeInHierarchy());
  activeSelf_ = active;
  // Under an inactive parent the object's effective state cannot change, so only its flag does.
  if (!parentActive || isTemplate_ || scene_->building()) return;
  if (active) scene_->activateTree(*this);
  else scene_->deactivateTree(*this);
}

// The caller must read wasActive before the move, since only the new ancestors are visible here.
void GameObject::hierarchyChanged(bool wasActive) {
  if (isTemplate_ || scene_->building()) return;
  bool now = activeInHierarchy();
  if (now == wasActive) return;
  if (now) scene_->activateTree(*this);
  else scene_->deactivateTree(*this);
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->lifecycle_.gameObject = this;
  components_.push_back(std::move(component));
  if (isTemplate_ || scene_->building() || !activeInHierarchy()) return;
  scene_->awakeComponent(*c);
  // Both conditions are read after the awake call, so a component disabled or an object
  // deactivated during it is not enabled.
  if (c->enabled() && activeInHierarchy()) scene_->enableComponent(*c);
}

void GameObject::removeComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](auto& p) { return p.get() == component; });
  if (it != components_.end()) components_.erase(it);
}

}  // namespace tr
