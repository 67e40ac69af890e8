#pragma once
// Internal to platform/physics: the Bullet side of bodies, colliders, wheels and joints, and the
// world that keeps them. Components hold opaque states; this bridge makes, places and removes
// their Bullet objects. Its parts live in the files of what they do: the world and the contact
// materials (physics_bridge.cpp), line casts (_casts), bodies (_bodies), colliders (_colliders),
// wheels and joints (_joints), stepping (_step), the wheels' step (_wheels); the mass maths is
// mass_properties.cpp.
//
// Model:
//  - every body is a btRigidBody whose frame is its centre-of-mass frame; its solid colliders are
//    the children of one btCompoundShape, shifted by the centre of mass;
//  - a static collider, and every trigger, is a btCollisionObject of its own; a trigger on a body
//    follows the body before each step;
//  - changes of structure (a collider added, switched, re-parented or rebuilt, a body added) mark
//    the collider or body dirty; flush() settles them before anything reads Bullet.
//  Each btCollisionObject's user pointer is its ProxyOwner; each collider's shape carries the
//  collider in its user pointer, so a contact or ray on a compound child names its collider.

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_system.h"
#include "platform/core/transform.h"
#include "platform/physics/mass_properties.h"

namespace tr {

class Collider;
class ContactTracker;
class GameObject;
class HingeJoint;
class PhysicsWorld;
class Rigidbody;
class Scene;
class Transform;
class WheelCollider;
struct RaycastHit;

inline btVector3 toBt(vec3 v) { return btVector3(v.x, v.y, v.z); }
inline vec3 toGlm(const btVector3& v) { return vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline quat toGlm(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(vec3 p, quat r) { return btTransform(toBt(r), toBt(p)); }
inline btTransform shift(vec3 v) { return btTransform(btQuaternion::getIdentity(), toBt(v)); }

vec3 absScale(const Transform& t);  // the world scale, without mirroring
int groupOf(const GameObject& go);  // the broadphase group of the object's layer

// Marks a shape as a collider's own, so its user pointer may be read as a Collider.
inline constexpr int kColliderShapeTag = 0x54525043;

enum class ProxyKind : uint8_t {
  Body,          // a rigid body (its compound of solid colliders)
  FixedSolid,    // a static collider
  FixedTrigger,  // a static trigger
  BodyTrigger,   // a trigger that follows a body
};

struct ProxyOwner {
  ProxyKind kind = ProxyKind::FixedSolid;
  Rigidbody* body = nullptr;     // Body: itself; BodyTrigger: the body it follows
  btRigidBody* rb = nullptr;     // that body's Bullet body
  Collider* collider = nullptr;  // standalone objects: their collider
  bool moving() const { return kind == ProxyKind::Body || kind == ProxyKind::BodyTrigger; }
  bool isTrigger() const {
    return kind == ProxyKind::FixedTrigger || kind == ProxyKind::BodyTrigger;
  }
  bool dynamicBody() const { return kind == ProxyKind::Body && !rb->isStaticOrKinematicObject(); }
};

inline ProxyOwner* ownerOf(const btCollisionObject* o) {
  return o ? static_cast<ProxyOwner*>(o->getUserPointer()) : nullptr;
}

// The collider of a collider shape, or null for any other shape (a triangle of a mesh, the
// placeholder of a body without colliders).
inline Collider* colliderOfShape(const btCollisionShape* s) {
  return s && s->getUserIndex() == kColliderShapeTag ? static_cast<Collider*>(s->getUserPointer())
                                                     : nullptr;
}

// What a mesh collider builds is worked out once per mesh, version and scale, and kept in the
// engine's ShapeStore across level loads (meshes stay in the engine's store, so the next level
// finds its shapes made).
using MeshShapeKey = std::tuple<uint64_t, uint64_t, float, float, float>;  // mesh, version, scale

// Convex hulls of meshes that are parts of bodies: a copy of a template (a thrown object
// released) takes its hull's points and faces from here.
struct HullRecipe {
  std::vector<btVector3> points;
  std::unique_ptr<btConvexPolyhedron> faces;  // null: too few points for faces
};
using HullKey = MeshShapeKey;
using HullCache = std::map<HullKey, HullRecipe>;

// A static mesh's triangles, copied (so the mesh may change under the collider until it is
// rebuilt), and the tree over them. Static colliders of one mesh at one scale share one tree,
// as Bullet lets collision objects share a shape; a collider changes a tree in place (a dent's
// refit) only once it holds the tree alone (ColliderShape::treeToChange).
struct StaticTree {
  MeshShapeKey key;
  std::unique_ptr<btTriangleMesh> triangles;     // what the tree refers to
  std::unique_ptr<btBvhTriangleMeshShape> tree;  // declared after: goes before its data
  // To tell a refit from a rebuild: the mesh and the version of its triangles, its points as
  // built (scaled), where each point sits in the triangle copy (corners of point i:
  // corners[cornerStart[i]] up to corners[cornerStart[i + 1]]), and the box the tree was
  // quantised over.
  ObjectId sourceMesh;
  uint64_t sourceIndicesVersion = 0;
  std::vector<btVector3> points;
  std::vector<uint32_t> cornerStart, corners;
  btVector3 treeMin{0, 0, 0}, treeMax{0, 0, 0};
};
using TreeCache = std::map<MeshShapeKey, std::shared_ptr<StaticTree>>;

// The shapes outlive the scene. At each load those of meshes gone (copies dented in the last
// level), or of versions their mesh has moved past, are dropped: nothing can ask for them again.
// A tree dropped here that a collider still holds lives on with that collider.
class ShapeStore final : public EngineService {
 public:
  explicit ShapeStore(Engine&) {}
  HullCache& hulls() { return hulls_; }
  TreeCache& trees() { return trees_; }
  void sceneLoaded() override;

 private:
  HullCache hulls_;
  TreeCache trees_;
};

// A collider's built shape, in the collider object's frame with its world scale applied: a shape
// of its own, or a static mesh's tree, maybe shared.
struct ColliderShape {
  HullCache* hulls = nullptr;  // the engine's, given by the bridge before a build
  TreeCache* trees = nullptr;  // likewise
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<StaticTree> tree;
  vec3 offset{0};    // where the shape's origin sits in the collider object's frame
  vec3 centroid{0};  // centre of the volume, same frame (for the centre of mass)
  float volume = 0;  // m³, shares out the body's mass
  btCollisionShape* collisionShape() const {
    return shape ? shape.get() : tree ? tree->tree.get() : nullptr;
  }
  // The tree for this collider alone to change, taken out of the store if it was there; null
  // while another collider holds it too (it must then build one of its own).
  StaticTree* treeToChange();
  void reset() {
    shape.reset();
    tree.reset();
    offset = centroid = vec3(0);
    volume = 0;
  }
};

enum class Placement : uint8_t { None, Compound, Standalone };

struct ColliderState {
  PhysicsWorld* world = nullptr;
  uint32_t serial = 0;     // registration number; 0 while not registered
  bool dirty = false;      // placement to be settled at the next flush
  bool shapeDirty = true;  // shape to be built again
  Placement placement = Placement::None;
  Rigidbody* body = nullptr;  // the compound it is in, or the body it follows
  ColliderShape shape;
  bool builtMoving = false;
  vec3 builtScale{1};
  std::unique_ptr<btCollisionObject> object;  // standalone placement
  ProxyOwner owner;
  vec3 relPos{0};  // pose in the body object's unscaled frame (compound, body trigger)
  quat relRot{1, 0, 0, 0};
  vec3 worldPos{0};  // last pose given to a standalone static object
  quat worldRot{1, 0, 0, 0};
  uint64_t seenVersion = 0;
  // The nearest body up the hierarchy, as found when the hierarchy and the bodies in the world
  // were last as they are (PhysicsBridge::owner).
  Rigidbody* ownerBody = nullptr;
  uint64_t ownerEpoch = 0;
};

struct BodyState {
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  ProxyOwner owner;
  bool inWorld = false;
  bool massDirty = false;
  uint32_t serial = 0;              // registration number
  uint32_t frameSerial = 0;         // grows whenever the body frame moves in the object
  std::vector<Collider*> parts;     // solid colliders in the compound
  std::vector<Collider*> triggers;  // triggers that follow the body
  vec3 com{0};                      // centre of mass in the object's unscaled frame
  bool comSet = false;
  vec3 comLocal{0};  // as set, in the object's local (scaled) frame
  btVector3 inertia{1, 1, 1};
  uint64_t seenVersion = 0;
  vec3 preVelocity{0};  // at the start of the step, before the solver
};

struct JointState {
  PhysicsWorld* world = nullptr;
  bool registered = false;
  std::unique_ptr<btTypedConstraint> constraint;
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;
  uint32_t frameA = 0, frameB = 0, serialA = 0, serialB = 0;
  bool anchored = false;    // the connected side's anchor has been taken
  ObjectId anchoredTo;      // ... on this body (none: the world)
  vec3 connectedAnchor{0};  // in the connected object's local frame (or world)
  vec3 connectedAxis{1, 0, 0};
};

class PhysicsBridge {
 public:
  PhysicsBridge(PhysicsWorld& world, Scene& scene);
  ~PhysicsBridge();
  PhysicsBridge(const PhysicsBridge&) = delete;
  PhysicsBridge& operator=(const PhysicsBridge&) = delete;

  btDiscreteDynamicsWorld& bullet() { return *world_; }
  Scene& scene() const { return scene_; }
  uint64_t stepCount() const { return steps_; }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  vec3 gravity() const { return gravity_; }
  void setGravity(vec3 g);

  // --- bodies
  void enableBody(Rigidbody& body);
  void disableBody(Rigidbody& body);
  void destroyBody(Rigidbody& body);
  void setKinematic(Rigidbody& body, bool on);
  void markMassDirty(Rigidbody& body);
  // A body's state: one kept ready by prepareShapes when there is one.
  BodyState* newBodyState();
  static BodyState* state(const Rigidbody& body);
  // The body's state when it is in the world now, else null.
  static BodyState* live(const Rigidbody& body);

  // --- colliders
  void enableCollider(Collider& c);
  void disableCollider(Collider& c);
  void destroyCollider(Collider& c);
  void markDirty(Collider& c, bool rebuildShape);
  static ColliderState* state(const Collider& c);
  Collider* colliderBySerial(uint32_t serial) const;
  // The nearest body in the world from `t` up the hierarchy.
  static Rigidbody* nearestBody(const Transform& t);
  // nearestBody of a registered collider, walked again only once a parent or a body in the
  // world changed (the steps ask it of every collider on a body).
  static Rigidbody* owner(const Collider& c);

  // --- wheels and joints
  void enableWheel(WheelCollider& w);
  void disableWheel(WheelCollider& w);
  void enableJoint(HingeJoint& j);
  void disableJoint(HingeJoint& j);
  void destroyJoint(HingeJoint& j);
  static JointState* state(const HingeJoint& j);

  // Settles every pending change of structure.
  void flush();
  void step(float dt);
  // Fills the hull cache for the mesh colliders on bodies under `root`, enabled or not, gives
  // every collider there its state, and keeps a body state ready for each object there that
  // has colliders, so any of them can become a body of its own without the heap.
  void prepareShapes(GameObject& root);
  bool lineCast(vec3 from, vec3 to, int layerMask, bool hitTriggers, RaycastHit& hit);

  // The object's pose as the body holds it (the centre-of-mass shift taken out).
  static btTransform objectPose(const BodyState& s);

 private:
  static void preTickThunk(btDynamicsWorld* world, btScalar dt);
  void preTick(float dt);
  void followTransforms();
  void poseBodyTriggers();
  void writeBack();

  void resolve(Collider& c);
  void detach(Collider& c);
  void placeStandalone(Collider& c, ColliderState& s, Rigidbody* body);
  void rebuildBody(Rigidbody& body);
  void configureMotion(BodyState& s, const Rigidbody& body);
  void claimSubtree(GameObject& go);
  void relativePose(const Collider& c, const Rigidbody& body, vec3& pos, quat& rot) const;
  bool relativeChanged(Collider& c, const Rigidbody& body);
  btTransform standaloneWorld(const ColliderState& s, const Collider& c) const;
  void settleJoint(HingeJoint& j);
  void dropJoint(JointState& s);
  void dropJointsOf(const Rigidbody& body);
  void ensureAabbs();

  // --- the wheels' step (physics_bridge_wheels.cpp)
  // One grounded wheel's contact for this step.
  struct WheelContact {
    WheelCollider* wheel;
    btRigidBody* rb;
    btRigidBody* other;  // dynamic ground, or null
    btVector3 rA, rB, fwd, side;
    float radius, inertia;
    float maxL, maxS;  // friction limits this step, N·s
    float invLong, invLat;
    bool held;             // the brake holds the wheel still
    float brakeLeft;       // angular momentum the brake can still take, N·m·s
    float jl = 0, js = 0;  // friction impulses so far
  };
  struct WheelPush {
    WheelContact contact;
    btVector3 impulse;
  };
  struct WheelGround;
  static btVector3 contactVelocity(const WheelContact& c);
  static void push(const WheelContact& c, const btVector3& j);
  void reserveWheelScratch();  // room for every enabled wheel, made as it is enabled
  void simulateWheels(float dt);
  void prepareWheel(WheelCollider& w, float dt);
  WheelGround findGround(WheelCollider& w, float r, float dt);
  static void spinWheel(WheelCollider& w, bool onGround, WheelContact& c, float dt);
  float loadSuspension(const WheelCollider& w, const WheelGround& g, WheelContact& c, float dt);
  static void resistRolling(WheelCollider& w, float load, WheelContact& c, float dt);
  static bool frameGrip(const WheelCollider& w, const WheelGround& g, float load, WheelContact& c,
                        float dt);
  void solveWheelGrip();
  void settleHeldWheels();

  PhysicsWorld& owner_;
  Scene& scene_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;  // these two outlive the world
  std::unique_ptr<btEmptyShape> emptyShape_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<ContactTracker> contacts_;
  vec3 gravity_{0, -9.81f, 0};

  std::vector<Rigidbody*> bodies_;  // in the world, in the order they joined
  std::vector<Collider*> fixed_;    // standalone static colliders and triggers
  // Colliders by serial, in serial order (serials only grow): storage kept, unlike a map's nodes.
  std::vector<std::pair<uint32_t, Collider*>> registered_;
  std::vector<std::unique_ptr<BodyState>> spareBodies_;  // made while loading, for play
  std::vector<Ref<Collider>> dirtyColliders_, colliderBatch_;
  std::vector<Ref<Rigidbody>> dirtyBodies_, bodyBatch_;
  std::vector<WheelCollider*> wheels_;
  std::vector<WheelContact> wheelContacts_;  // the wheels' step's, kept to reuse their storage
  std::vector<WheelPush> wheelPushes_;
  std::vector<HingeJoint*> joints_;
  std::vector<MassPart> massParts_;  // rebuildBody's, kept to reuse its storage
  ShapeStore& shapes_;               // the engine's
  bool jointsDirty_ = false;
  bool aabbsStale_ = false;
  uint32_t nextSerial_ = 0;
  uint64_t steps_ = 0;
  static inline uint64_t bodiesVersion_ = 0;  // grows when a body joins or leaves a world
};

// The closest solid collider under a wheel: any layer but "Ignore Raycast", never the wheel's
// own body, never a trigger.
bool wheelRay(btDiscreteDynamicsWorld& world, const btRigidBody* own, const btVector3& from,
              const btVector3& to, float& fraction, btVector3& normal,
              const btCollisionObject*& object);

// Sleep below these speeds for two seconds (Bullet's deactivation time).
inline constexpr float kSleepLinear = 0.1f;   // m/s
inline constexpr float kSleepAngular = 0.1f;  // rad/s

}  // namespace tr

#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"

namespace tr {

// Read in every loop of a step: kept inline.
inline BodyState* PhysicsBridge::state(const Rigidbody& body) { return *body.state_; }
inline ColliderState* PhysicsBridge::state(const Collider& c) { return *c.state_; }
inline JointState* PhysicsBridge::state(const HingeJoint& j) { return *j.state_; }
inline Rigidbody* PhysicsBridge::owner(const Collider& c) {
  ColliderState& s = *state(c);
  const uint64_t epoch = Transform::hierarchyVersion() + bodiesVersion_;
  if (s.ownerEpoch != epoch) {
    s.ownerBody = nearestBody(c.transform());
    s.ownerEpoch = epoch;
  }
  return s.ownerBody;
}
inline BodyState* PhysicsBridge::live(const Rigidbody& body) {
  BodyState* s = *body.state_;
  return s && s->inWorld ? s : nullptr;
}

}  // namespace tr
