#pragma once
// Owner of assets (materials, meshes, textures, clips, physics materials). The engine's store
// lives as long as the engine, so assets keep their state across scene loads; a scene's store is
// emptied with the scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace tr {

class Assets {
 public:
  template <class T, class... Args>
  T& create(std::string name, Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    Object& object = *owned;
    object.name = std::move(name);
    T& ref = *owned;
    items_.push_back(std::move(owned));
    return ref;
  }
  // The first asset of type T with this name.
  template <class T>
  T* find(std::string_view name) const {
    for (auto& a : items_)
      if (a->name == name)
        if (auto* t = dynamic_cast<T*>(a.get())) return t;
    return nullptr;
  }
  template <class T, class Make>
  T& findOrCreate(std::string_view name, Make&& make) {
    if (T* t = find<T>(name)) return *t;
    T& t = create<T>(std::string(name));
    make(t);
    return t;
  }
  // Each asset of type T, in the order made.
  template <class T, class F>
  void forEach(F&& f) const {
    for (auto& a : items_)
      if (auto* t = dynamic_cast<T*>(a.get())) f(*t);
  }
  void destroy(const Object& asset);
  void clear() { items_.clear(); }
  size_t size() const { return items_.size(); }

 private:
  std::vector<std::unique_ptr<Object>> items_;
};

}  // namespace tr
