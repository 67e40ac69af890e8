#include <gtest/gtest.h>

#include <cmath>

#include "platform/geometry/mesh.h"
#include "platform/physics/physics_bridge.h"
#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

Mesh& floorMesh(Engine& e, float half) {
  Mesh& m = e.assets().create<Mesh>("floor");
  m.setVertices({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}});
  m.setIndices({0, 1, 2, 0, 2, 3});
  return m;
}

// A unit cube with a few points inside it, as a modelled mesh may have.
Mesh& cubeMesh(Engine& e) {
  Mesh& m = e.assets().create<Mesh>("cube");
  std::vector<vec3> v;
  v.reserve(10);
  for (int i = 0; i < 8; ++i)
    v.push_back(vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
  v.push_back(vec3(0));
  v.push_back(vec3(0.1f, 0.2f, -0.3f));
  m.setVertices(v);
  m.setIndices({0, 1, 3, 0, 3, 2});  // the hull needs only the points
  return m;
}

TEST(MeshCollider, HullOnABodyRestsOnATriangleMeshFloor) {
  PhysicsScene ps([](Scene& s) {
    GameObject* ground = s.createObject("Ground");
    ground->addComponent<MeshCollider>()->sharedMesh = &floorMesh(s.engine(), 10);
    ground->addComponent<Recorder>();
    GameObject* box = s.createObject("Box");
    box->transform().setPosition(vec3(0, 2, 0));
    box->addComponent<MeshCollider>()->sharedMesh = &cubeMesh(s.engine());
    box->addComponent<Rigidbody>();
  });
  ps.steps(150);
  EXPECT_NEAR(ps.find("Box")->transform().position().y, 0.5f, 0.01f);
  // The static mesh's own object hears the hit (a dented floor must), naming its collider.
  auto* rec = ps.find("Ground")->getComponent<Recorder>();
  ASSERT_EQ(rec->hits.size(), 1u);
  EXPECT_EQ(rec->hits[0].contacts.at(0).thisCollider.get(),
            ps.find("Ground")->getComponent<MeshCollider>());
  EXPECT_GT(glm::length(rec->hits[0].impulse), 1.f);
}

TEST(MeshCollider, AssigningTheSameMeshAgainTakesUpItsNewVertices) {
  PhysicsScene ps([](Scene& s) { s.createObject("Ground")->addComponent<MeshCollider>(); });
  Mesh& floor = floorMesh(ps.engine, 10);
  auto* mc = ps.find("Ground")->getComponent<MeshCollider>();
  mc->setMesh(&floor);
  RaycastHit hit;
  ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-5f);

  std::vector<vec3> raised = floor.vertices();
  for (vec3& v : raised) v.y += 1;
  floor.setVertices(raised);
  ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-5f);  // not until the collider is given the mesh again
  mc->setMesh(&floor);
  ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
  EXPECT_NEAR(hit.point.y, 1.f, 1e-5f);

  // A damaged mesh (indices past the end) loses those triangles and nothing else.
  floor.setIndices({0, 1, 2, 0, 2, 99});
  mc->setMesh(&floor);
  EXPECT_TRUE(ps.world().lineCast(vec3(-1, 5, 1), vec3(-1, -5, 1), Layers::kAll, hit));
  EXPECT_FALSE(ps.world().lineCast(vec3(1, 5, -1), vec3(1, -5, -1), Layers::kAll, hit));
  ps.steps(2);
}

// A second hull of the same mesh and scale is made from the first one's recipe; it must be the
// very shape a fresh build gives (its box, points and faces), or bodies would move otherwise.
TEST(MeshCollider, AHullFromTheRecipeIsTheHullBuiltAfresh) {
  PhysicsScene ps([](Scene& s) {
    // A rock of points at odd places, so the hull's worked-out points are not the inputs' exactly.
    Mesh& rock = s.engine().assets().create<Mesh>("rock");
    std::vector<vec3> v;
    for (int i = 0; i < 40; ++i) {
      const float a = float(i) * 2.399963f, y = 1 - 2 * (float(i) + 0.5f) / 40;
      const float r = std::sqrt(1 - y * y) * (0.8f + 0.013f * float(i % 7));
      v.push_back(vec3(r * std::cos(a) * 0.7314f, y * 0.5123f, r * std::sin(a) * 0.6071f));
    }
    rock.setVertices(v);
    rock.setIndices({0, 1, 2});
    for (const char* name : {"First", "Second"}) {
      GameObject* box = s.createObject(name);
      box->transform().setPosition(vec3(name[0] == 'F' ? -2.f : 2.f, 2, 0));
      box->addComponent<MeshCollider>()->sharedMesh = &rock;
      box->addComponent<Rigidbody>();
    }
  });
  ps.steps(1);
  btDiscreteDynamicsWorld& bullet = ps.world().bridge().bullet();
  std::vector<const btConvexHullShape*> hulls;
  for (int i = 0; i < bullet.getNumCollisionObjects(); ++i) {
    const btCollisionShape* shape = bullet.getCollisionObjectArray()[i]->getCollisionShape();
    if (shape && shape->isCompound())
      hulls.push_back(static_cast<const btConvexHullShape*>(
          static_cast<const btCompoundShape*>(shape)->getChildShape(0)));
  }
  ASSERT_EQ(hulls.size(), 2u);
  btVector3 lo[2], hi[2];
  for (int k = 0; k < 2; ++k) hulls[k]->getAabb(btTransform::getIdentity(), lo[k], hi[k]);
  EXPECT_EQ(lo[0], lo[1]);
  EXPECT_EQ(hi[0], hi[1]);
  ASSERT_EQ(hulls[0]->getNumPoints(), hulls[1]->getNumPoints());
  for (int i = 0; i < hulls[0]->getNumPoints(); ++i)
    EXPECT_EQ(hulls[0]->getUnscaledPoints()[i], hulls[1]->getUnscaledPoints()[i]);
  EXPECT_EQ(hulls[0]->getMargin(), hulls[1]->getMargin());
  ASSERT_TRUE(hulls[0]->getConvexPolyhedron() && hulls[1]->getConvexPolyhedron());
  EXPECT_EQ(hulls[0]->getConvexPolyhedron()->m_faces.size(),
            hulls[1]->getConvexPolyhedron()->m_faces.size());
  EXPECT_EQ(hulls[0]->getConvexPolyhedron()->m_vertices.size(),
            hulls[1]->getConvexPolyhedron()->m_vertices.size());
}

// A 9 x 9 grid of points over 8 m, raised 1 m at its middle point (a mound to dent) and sunk 1 m
// at a corner.
Mesh& moundMesh(Engine& e) {
  Mesh& m = e.assets().create<Mesh>("mound");
  std::vector<vec3> v;
  std::vector<uint32_t> idx;
  for (int z = 0; z < 9; ++z)
    for (int x = 0; x < 9; ++x)
      v.push_back(vec3(float(x) - 4,
                       x == 4 && z == 4 ? 1.f
                       : x + z == 0     ? -1.f
                                        : 0.f,
                       float(z) - 4));
  for (uint32_t z = 0; z < 8; ++z)
    for (uint32_t x = 0; x < 8; ++x) {
      const uint32_t a = z * 9 + x;
      idx.insert(idx.end(), {a, a + 9, a + 10, a, a + 10, a + 1});
    }
  m.setVertices(v);
  m.setIndices(idx);
  return m;
}

// A dent moves points and keeps the triangles: within the box the tree was built over it is refit
// in place (the same collision object stays in the world), beyond it the shape is built anew;
// either way rays and bodies meet the new surface.
TEST(MeshCollider, ADentedMeshIsRefitOrRebuiltAndMetWhereItNowIs) {
  struct Case {
    const char* what;
    float peak;  // the middle point's new height
    bool inPlace;
  };
  for (const Case& c : {Case{"pressed down inside the tree's box", -0.5f, true},
                        Case{"pressed below the tree's box", -1.5f, false}}) {
    SCOPED_TRACE(c.what);
    PhysicsScene ps([](Scene& s) {
      s.createObject("Ground")->addComponent<MeshCollider>()->sharedMesh = &moundMesh(s.engine());
    });
    ps.steps(1);
    Mesh& mound = *ps.find("Ground")->getComponent<MeshCollider>()->sharedMesh;
    RaycastHit hit;
    ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-4f);
    btDiscreteDynamicsWorld& bullet = ps.world().bridge().bullet();
    // Marked, so a new object is known even where it takes the old one's memory.
    bullet.getCollisionObjectArray()[0]->setUserIndex2(4242);

    std::vector<vec3> dented = mound.vertices();
    dented[4 * 9 + 4].y = c.peak;
    mound.setVertices(dented);
    ps.find("Ground")->getComponent<MeshCollider>()->setMesh(&mound);
    ASSERT_TRUE(ps.world().lineCast(vec3(0, 5, 0), vec3(0, -5, 0), Layers::kAll, hit));
    EXPECT_NEAR(hit.point.y, c.peak, 1e-4f);
    ASSERT_TRUE(ps.world().lineCast(vec3(0.5f, 5, 0), vec3(0.5f, -5, 0), Layers::kAll, hit));
    EXPECT_NEAR(hit.point.y, c.peak * 0.5f, 1e-4f);  // halfway down the dent's slope
    ASSERT_TRUE(ps.world().lineCast(vec3(2.5f, 5, 2.5f), vec3(2.5f, -5, 2.5f), Layers::kAll, hit));
    EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);  // untouched ground
    EXPECT_EQ(bullet.getCollisionObjectArray()[0]->getUserIndex2() == 4242, c.inPlace);

    // A small box dropped into the dent comes to rest in its bottom, on the dent's slopes.
    addBox(ps.scene(), "Pebble", vec3(0, 3, 0), vec3(0.2f));
    ps.steps(150);
    const float y = ps.find("Pebble")->transform().position().y;
    EXPECT_GT(y, c.peak);
    EXPECT_LT(y, c.peak + 0.4f);
  }
}

// The named object's standalone collision object, or null.
btCollisionObject* objectOf(PhysicsScene& ps, const std::string& name) {
  btDiscreteDynamicsWorld& bullet = ps.world().bridge().bullet();
  for (int i = 0; i < bullet.getNumCollisionObjects(); ++i) {
    btCollisionObject* o = bullet.getCollisionObjectArray()[i];
    const ProxyOwner* owner = ownerOf(o);
    if (owner && owner->collider && owner->collider->gameObject().name == name) return o;
  }
  return nullptr;
}

const btCollisionShape* shapeOf(PhysicsScene& ps, const std::string& name) {
  const btCollisionObject* o = objectOf(ps, name);
  return o ? o->getCollisionShape() : nullptr;
}

float groundAt(PhysicsScene& ps, float x) {
  RaycastHit hit;
  EXPECT_TRUE(ps.world().lineCast(vec3(x, 5, 0), vec3(x, -5, 0), Layers::kAll, hit));
  return hit.point.y;
}

// Static colliders of one mesh at one scale share a tree. A dent given to one of them must not
// reach the others through it: they keep the mesh as they were given it until they are given it
// again, and the last to hold the old tree refits it in place.
TEST(MeshCollider, CollidersOfOneMeshShareATreeThatADentDoesNotReach) {
  PhysicsScene ps([](Scene& s) {
    Mesh& mound = moundMesh(s.engine());
    for (const char* name : {"Left", "Right", "Big"}) {
      GameObject* go = s.createObject(name);
      go->transform().setPosition(vec3(name[0] == 'L'   ? -10.f
                                       : name[0] == 'R' ? 10.f
                                                        : 30.f,
                                       0, 0));
      if (name[0] == 'B') go->transform().setLocalScale(vec3(2));
      go->addComponent<MeshCollider>()->sharedMesh = &mound;
    }
  });
  ps.steps(1);
  ASSERT_NE(shapeOf(ps, "Left"), nullptr);
  EXPECT_EQ(shapeOf(ps, "Left"), shapeOf(ps, "Right"));
  EXPECT_NE(shapeOf(ps, "Left"), shapeOf(ps, "Big"));
  EXPECT_NEAR(groundAt(ps, 30), 2.f, 1e-4f);

  Mesh& mound = *ps.find("Left")->getComponent<MeshCollider>()->sharedMesh;
  std::vector<vec3> dented = mound.vertices();
  dented[4 * 9 + 4].y = -0.5f;
  mound.setVertices(dented);
  ps.find("Left")->getComponent<MeshCollider>()->setMesh(&mound);
  EXPECT_NEAR(groundAt(ps, -10), -0.5f, 1e-4f);
  EXPECT_NEAR(groundAt(ps, 10), 1.f, 1e-4f);
  EXPECT_NE(shapeOf(ps, "Left"), shapeOf(ps, "Right"));

  // Marked, so a new object is known even where it takes the old one's memory.
  objectOf(ps, "Right")->setUserIndex2(4242);
  ps.find("Right")->getComponent<MeshCollider>()->setMesh(&mound);
  EXPECT_NEAR(groundAt(ps, 10), -0.5f, 1e-4f);
  EXPECT_EQ(objectOf(ps, "Right")->getUserIndex2(), 4242);  // refit, not built again
  EXPECT_NEAR(groundAt(ps, -10), -0.5f, 1e-4f);
  EXPECT_NEAR(groundAt(ps, 30), 2.f, 1e-4f);  // not given the dented mesh
  ps.steps(1);
}

// The trees outlive the level: the next one on the same mesh finds its tree made, and a tree of a
// mesh that went with the level is let go.
TEST(MeshCollider, TreesOfMeshesThatStayAreKeptAcrossALoad) {
  Mesh* kept = nullptr;
  PhysicsScene ps([&kept](Scene& s) {
    if (!kept) kept = &moundMesh(s.engine());
    s.createObject("Ground")->addComponent<MeshCollider>()->sharedMesh = kept;
    GameObject* patch = s.createObject("Patch");
    patch->transform().setPosition(vec3(20, 0, 0));
    Mesh& own = s.assets().create<Mesh>("patch");
    own.setVertices(kept->vertices());
    own.setIndices(kept->indices());
    patch->addComponent<MeshCollider>()->sharedMesh = &own;
  });
  ps.steps(1);
  TreeCache& trees = ps.engine.service<ShapeStore>().trees();
  ASSERT_EQ(trees.size(), 2u);
  std::weak_ptr<StaticTree> ground, patch;
  for (const auto& [key, tree] : trees)
    (tree->tree.get() == shapeOf(ps, "Ground") ? ground : patch) = tree;
  ASSERT_FALSE(ground.expired());
  ASSERT_FALSE(patch.expired());

  ps.engine.loadScene(0);
  ps.steps(1);
  EXPECT_TRUE(patch.expired());
  ASSERT_FALSE(ground.expired());
  EXPECT_EQ(shapeOf(ps, "Ground"), ground.lock()->tree.get());
  EXPECT_NEAR(groundAt(ps, 0), 1.f, 1e-4f);
  EXPECT_NEAR(groundAt(ps, 20), 1.f, 1e-4f);
}

}  // namespace
}  // namespace tr::test
