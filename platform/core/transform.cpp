/*
 * Keeps a node's local position, rotation and scale as the source of truth and derives world
 * values through the parent chain. Setters change local values and mark the subtree dirty; the
 * matrix is rebuilt only when localToWorld() is next read. World setters convert through the
 * parent's pose into local values first. Parent and child links are kept in step on both sides.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace tr {

void Transform::markDirty() {
  // A dirty node's subtree is dirty already: a node is only cleaned after its parent.
  if (dirty_) return;
  dirty_ = true;
  // Grows only on the change from clean to dirty, so several setters between two matrix reads
  // count once.
  ++version_;
  for (Transform* c : children_) c->markDirty();
}

const mat4& Transform::localToWorld() const {
  if (dirty_) {
    mat4 local = glm::translate(mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(mat4(1), localScale_);
    // Reading the parent first cleans every ancestor before this node, which is what lets
    // markDirty() stop at a dirty node.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

void Transform::setLocalPosition(vec3 p) {
  localPosition_ = p;
  markDirty();
}

void Transform::setLocalRotation(quat r) {
  localRotation_ = glm::normalize(r);
  markDirty();
}

void Transform::setLocalScale(vec3 s) {
  localScale_ = s;
  markDirty();
}

void Transform::setLocalPositionAndRotation(vec3 p, quat r) {
  localPosition_ = p;
  localRotation_ = glm::normalize(r);
  markDirty();
}

vec3 Transform::position() const { return vec3(localToWorld()[3]); }

// Multiplies local rotations up the chain rather than reading the matrix, so scale never enters
// the result.
quat Transform::rotation() const {
  quat r = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) r = p->localRotation_ * r;
  return r;
}

// A per-axis product that ignores rotation: local x scale 3 under a parent's 2 gives 6.
vec3 Transform::lossyScale() const {
  vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(vec3 p) {
  localPosition_ = parent_ ? vec3(glm::inverse(parent_->localToWorld()) * vec4(p, 1)) : p;
  markDirty();
}

void Transform::setRotation(quat r) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
  markDirty();
}

void Transform::setPositionAndRotation(vec3 p, quat r) {
  setPosition(p);
  setRotation(r);
}

void Transform::lookAt(vec3 target, vec3 worldUp) {
  vec3 d = target - position();
  if (glm::length(d) < 1e-9f) return;
  setRotation(lookRotation(d, worldUp));
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
  ++hierarchyVersion_;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  GameObject& go = gameObject();
  const bool wasActive = go.activeInHierarchy();
  // The world pose must be read before detaching, while the old parent chain still stands.
  vec3 wp = position();
  quat wr = rotation();
  vec3 ws = lossyScale();
  detachFromParent();
  parent_ = parent;
  ++hierarchyVersion_;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent ? vec3(glm::inverse(parent->localToWorld()) * vec4(wp, 1)) : wp;
    localRotation_ = glm::normalize(parent ? glm::inverse(parent->rotation()) * wr : wr);
    vec3 ps = parent ? parent->lossyScale() : vec3(1);
    // World scale 6 under a parent's 2 becomes local 3; an axis where the parent's scale is 0
    // takes the world value, avoiding a division by zero.
    localScale_ = vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  dirty_ = false;  // force the whole subtree to be marked
  markDirty();
  go.hierarchyChanged(wasActive);
}

}  // namespace tr
