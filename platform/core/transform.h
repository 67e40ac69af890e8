#pragma once
// Position, rotation and scale of a scene object, local to its parent; world values are derived
// through the parent chain and cached until something up the chain changes.

#include <vector>

#include "platform/core/component.h"

namespace tr {

class Transform final : public Component {
 public:
  vec3 localPosition() const { return localPosition_; }
  quat localRotation() const { return localRotation_; }
  vec3 localScale() const { return localScale_; }
  void setLocalPosition(vec3 p);
  void setLocalRotation(quat r);
  void setLocalScale(vec3 s);
  void setLocalScale(float uniform) { setLocalScale(vec3(uniform)); }
  void setLocalPositionAndRotation(vec3 p, quat r);

  vec3 position() const;
  quat rotation() const;
  vec3 lossyScale() const;
  void setPosition(vec3 p);
  void setRotation(quat r);
  void setPositionAndRotation(vec3 p, quat r);

  vec3 localEulerAngles() const { return toEuler(localRotation_); }
  vec3 eulerAngles() const { return toEuler(rotation()); }

  const mat4& localToWorld() const;
  mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  vec3 transformPoint(vec3 p) const { return vec3(localToWorld() * vec4(p, 1)); }
  vec3 inverseTransformPoint(vec3 p) const { return vec3(worldToLocal() * vec4(p, 1)); }
  vec3 transformDirection(vec3 d) const { return rotation() * d; }  // rotation only
  vec3 inverseTransformDirection(vec3 d) const { return glm::inverse(rotation()) * d; }

  vec3 forward() const { return rotation() * kForward; }
  vec3 right() const { return rotation() * kRight; }
  vec3 up() const { return rotation() * kUp; }
  void lookAt(vec3 worldTarget, vec3 worldUp = kUp);

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_[static_cast<size_t>(index)]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Room for `count` children, for a parent that takes objects during play.
  void reserveChildren(size_t count) { children_.reserve(count); }
  bool isChildOf(const Transform& ancestor) const;
  Transform* root();

  // Grows when the world pose of this node may have changed since it was last read.
  uint64_t version() const { return version_; }
  // Grows whenever any node anywhere changes its parent (or loses it): what was found by walking
  // up a hierarchy holds while this stays.
  static uint64_t hierarchyVersion() { return hierarchyVersion_; }

  std::unique_ptr<Component> cloneComponent() const override { return nullptr; }
  uint32_t entryMask() const override { return 0; }
  const char* typeName() const override { return "Transform"; }

 private:
  friend class GameObject;
  friend class Scene;
  void markDirty();
  void detachFromParent();
  // The scene links and unlinks nodes itself (a new object, a copy, one taken from or given
  // back to a pool, the scene's end): each such change goes through here too.
  static void hierarchyChanged() { ++hierarchyVersion_; }

  vec3 localPosition_{0};
  quat localRotation_{1, 0, 0, 0};
  vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable mat4 world_{1};
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
  static inline uint64_t hierarchyVersion_ = 1;
};

}  // namespace tr
