#pragma once
// Colliders give a scene object its shape for physics. A collider on an object with a body, or on
// a child of one without a body of its own, is part of that body (the nearest one up the
// hierarchy); any other collider is static and follows its transform. A trigger collider takes
// no part in collisions: it reports colliders entering and leaving it instead. Switching a
// collider off (setEnabled) takes it out of physics at once, with no further reports.

#include "platform/core/component.h"
#include "platform/physics/physics_material.h"

namespace tr {

class Mesh;
class Rigidbody;
struct ColliderShape;
struct ColliderState;

class Collider : public Component {
 public:
  static constexpr bool kPooled = false;  // the destructor leaves the physics world
  Ref<PhysicsMaterial> material;          // shared surface response; empty: the default material
  bool trigger = false;                   // read at creation; setTrigger at run time

  Collider() = default;
  Collider(const Collider&) = default;
  ~Collider() override;

  bool isTrigger() const { return trigger; }
  void setTrigger(bool on);
  // The body this collider is part of (the nearest enabled body up the hierarchy), or null.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  // Builds the shape in the collider object's frame with `scale` (its world scale) applied.
  // `moving`: the shape is part of a body and must be convex. Leaves `out` empty when there is
  // nothing to collide with.
  virtual void buildShape(ColliderShape& out, vec3 scale, bool moving) const = 0;
  // Brings a built static shape up to date in place when only its points moved; false when it
  // must be built again (the default).
  virtual bool refitShape(ColliderShape&, vec3 /*scale*/) const { return false; }
  // The shape is built again (or refit) before physics next uses it.
  void shapeChanged();

 private:
  friend class PhysicsBridge;
  NotCopied<ColliderState*> state_;
};

// A box of `size` centred on `center`, both in the object's local frame.
class BoxCollider final : public Behaviour<BoxCollider, Collider> {
 public:
  vec3 center{0};
  vec3 size{1};  // m, before the object's scale

  void setCenter(vec3 c);
  void setSize(vec3 s);

 protected:
  void buildShape(ColliderShape& out, vec3 scale, bool moving) const override;
};

// A mesh's triangles: a convex hull of its vertices when part of a body, the triangles themselves
// when static.
class MeshCollider final : public Behaviour<MeshCollider, Collider> {
 public:
  Ref<Mesh> sharedMesh;  // read at creation; setMesh at run time

  // Rebuilds the shape, also when `mesh` is the one already set and its vertices changed. A
  // static one whose triangles are the same and whose points moved (a dent) is refit in place.
  void setMesh(const Ref<Mesh>& mesh);

 protected:
  void buildShape(ColliderShape& out, vec3 scale, bool moving) const override;
  bool refitShape(ColliderShape& out, vec3 scale) const override;
};

}  // namespace tr
