// Transforms: world values through a parent chain with rotation and scale, and re-parenting.

#include "tests/core/scene_fixture.h"
#include "tests/support/expect_near.h"

namespace tr::test {
namespace {

// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions the dot is the cosine of half the angle between them, so 1 - 1e-5
// allows a difference of about half a degree.
void expectSameRotation(quat a, quat b, const char* what) {
  EXPECT_GT(std::abs(glm::dot(a, b)), 1 - 1e-5f) << what;
}

class Transforms : public SceneTest {
 protected:
  // root -> mid -> leaf, each turned, scaled (uniformly) and moved differently.
  Transform *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
  void SetUp() override {
    Scene& s = loadEmpty();
    root = &s.createObject("root")->transform();
    mid = &s.createObject("mid", root)->transform();
    leaf = &s.createObject("leaf", mid)->transform();
    other = &s.createObject("other")->transform();
    root->setLocalPosition({1, 2, 3});
    root->setLocalRotation(angleAxis(90, kUp));
    root->setLocalScale(2);
    mid->setLocalPosition({0, 1, 0});
    mid->setLocalRotation(angleAxis(30, kRight));
    // Down the chain the world scales are 2, then 2 x 0.5 = 1, then 1 x 3 = 3, so a level that is
    // skipped or applied twice shows in the result.
    mid->setLocalScale(0.5f);
    leaf->setLocalPosition({0, 0, 4});
    leaf->setLocalRotation(angleAxis(-45, kForward));
    leaf->setLocalScale(3);
    other->setLocalPosition({-5, 0, 7});
    other->setLocalRotation(angleAxis(120, glm::normalize(vec3(1, 1, 0))));
    other->setLocalScale(4);
  }
};

TEST_F(Transforms, WorldValuesComposeThroughTheChain) {
  // Each level maps a point p of its own space to parentPos + parentRot * (parentScale * p).
  const quat rr = angleAxis(90, kUp), rm = angleAxis(30, kRight), rl = angleAxis(-45, kForward);
  // A transform's own rotation and scale do not move its own origin, so only the root's values
  // appear here.
  const vec3 midWorld = vec3(1, 2, 3) + rr * (2.f * vec3(0, 1, 0));
  // The two ancestors' scales cancel to 1, which leaves the leaf's offset 4 long and only turned.
  const vec3 leafWorld = midWorld + rr * rm * (2.f * 0.5f * vec3(0, 0, 4));
  expectNear(mid->position(), midWorld, "mid position");
  expectNear(leaf->position(), leafWorld, "leaf position");
  expectSameRotation(leaf->rotation(), rr * rm * rl, "leaf rotation");
  expectNear(leaf->lossyScale(), vec3(3), "leaf scale");
  // Unlike the leaf's position, a point in its space also takes the leaf's own scale and rotation,
  // so one unit along x becomes 3.
  expectNear(leaf->transformPoint({1, 0, 0}), leafWorld + rr * rm * rl * vec3(3, 0, 0),
             "leaf transformPoint");
  expectNear(leaf->inverseTransformPoint(leaf->transformPoint({0.3f, -2, 5})), {0.3f, -2, 5},
             "round trip");
  expectNear(leaf->forward(), rr * rm * rl * kForward, "leaf forward");
}

TEST_F(Transforms, MovingAnAncestorMovesTheCachedDescendants) {
  // Reading the position before the move matters: a world value kept from this read would be stale
  // afterwards unless the root's change reaches the leaf.
  const vec3 before = leaf->position();
  root->setLocalPosition(root->localPosition() + vec3(0, 10, 0));
  expectNear(leaf->position(), before + vec3(0, 10, 0), "after the root moved");
  const uint64_t version = leaf->version();
  // The leaf itself is not touched, yet its version has to rise. Its scale becomes 2 x 1 x 3 = 6.
  mid->setLocalScale(1);
  EXPECT_GT(leaf->version(), version);
  expectNear(leaf->lossyScale(), vec3(6), "after mid rescaled");
}

TEST_F(Transforms, WorldSettersPlaceAChildInWorldSpace) {
  // The parent is turned and moved, so the setter has to convert these world values into local
  // ones for the getters to return them.
  leaf->setPositionAndRotation({7, -1, 2}, angleAxis(10, kUp));
  expectNear(leaf->position(), {7, -1, 2}, "position");
  expectSameRotation(leaf->rotation(), angleAxis(10, kUp), "rotation");
}

struct ReparentCase {
  const char* name;
  int from;  // 0: world root, 1: mid, 2: other
  int to;
};

class Reparent : public Transforms, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(Reparent, KeepsTheWorldPose) {
  Transform* parents[] = {nullptr, mid, other};
  const ReparentCase& c = GetParam();
  // This first move only sets up the starting parent. The pose is recorded after it, so the checks
  // cover the second move alone.
  leaf->setParent(parents[c.from]);
  const vec3 p = leaf->position(), s = leaf->lossyScale();
  const quat r = leaf->rotation();
  leaf->setParent(parents[c.to]);
  EXPECT_EQ(leaf->parent(), parents[c.to]);
  expectNear(leaf->position(), p, "position");
  expectSameRotation(leaf->rotation(), r, "rotation");
  expectNear(leaf->lossyScale(), s, "scale");
  // Nothing else is parented to this object, so a count of 1 shows that the child list was updated
  // along with the parent pointer.
  if (c.to == 2) {
    EXPECT_EQ(other->childCount(), 1);
  }
}

// The lambda supplies each test's name suffix, so the names must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Moves, Reparent,
                         ::testing::Values(ReparentCase{"chain_to_root", 1, 0},
                                           ReparentCase{"root_to_chain", 0, 1},
                                           ReparentCase{"chain_to_other", 1, 2},
                                           ReparentCase{"other_to_chain", 2, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Transforms, ReparentingCanKeepTheLocalValuesInstead) {
  const vec3 local = leaf->localPosition();
  // With false the local position stays as it is and is read in the new parent's space, so the
  // object may jump in the world.
  leaf->setParent(other, false);
  EXPECT_EQ(leaf->localPosition(), local);
  expectNear(leaf->position(), other->transformPoint(local), "placed by its new parent");
}

TEST_F(Transforms, AnObjectCannotBecomeItsOwnAncestor) {
  // The leaf is a descendant of the root, so accepting this would close a loop that a walk up the
  // parents could never leave. The call leaves the hierarchy unchanged.
  root->setParent(leaf);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(leaf->root(), root);
}

}  // namespace
}  // namespace tr::test
