#pragma once
// The physics of one scene: a Bullet world made when the scene first needs it and gone with the
// scene. The engine calls fixedStep once per physics step (every 0.02 s of scaled time, after the
// components' fixedUpdate); time scale 0 takes no steps.
//
// One step, in order:
//   1. pending changes of structure (colliders added, switched, moved between bodies, rebuilt)
//   2. kinematic bodies and static colliders follow their transforms; a moving body whose
//      transform was set by other code is moved there
//   3. one Bullet step: first velocities are recorded for the contact reports, drag is applied
//      and the wheels act; then collision detection, the solver and integration
//   4. moving bodies write their poses into their transforms
//   5. trigger leave and enter reports, then collision-begin reports, in a fixed order

#include <memory>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_system.h"
#include "platform/physics/layers.h"

namespace tr {

class GameObject;

class Collider;
class PhysicsBridge;
class Rigidbody;
class Scene;

struct RaycastHit {
  vec3 point{0};
  vec3 normal{0};      // of the surface hit, facing the start of the line
  float distance = 0;  // m from the start of the line
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the body the collider is part of, if any
};

class PhysicsWorld final : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  vec3 gravity() const;
  void setGravity(vec3 g);  // m/s², default (0, -9.81, 0)

  // The first collider on the line from `from` to `to` whose object's layer is in `layerMask`.
  // A line that starts inside a collider does not hit that collider.
  bool lineCast(vec3 from, vec3 to, int layerMask, RaycastHit& hit, bool hitTriggers = true);
  bool lineCast(vec3 from, vec3 to, RaycastHit& hit) {
    return lineCast(from, to, Layers::kDefaultRaycast, hit);
  }

  void fixedStep(float dt) override;

  // Works out now the convex hulls that the mesh colliders on bodies under `root` will need, for
  // an object kept inactive until a moment that must not stall (a thrown copy's release).
  void prepareShapes(GameObject& root);
  // Takes now the memory the frames of play will need: call once a scene has finished loading
  // (its course built), before the frames that must not touch the heap. Bullet's blocks are
  // topped up to what a level's run and throw take; the world was warmed when it was made, but
  // building a course uses blocks up.
  void prepareForPlay();

  Scene& scene() const { return scene_; }
  uint64_t stepCount() const;
  int bodyCount() const;

  // The Bullet side, for platform/physics itself.
  PhysicsBridge& bridge() { return *bridge_; }

 private:
  Scene& scene_;
  std::unique_ptr<PhysicsBridge> bridge_;
};

}  // namespace tr
