#include <gtest/gtest.h>

#include "tests/physics/physics_test_scene.h"

namespace tr::test {
namespace {

TEST(Contact, ReportCarriesImpactVelocityImpulseAndNormalsToBothSides) {
  PhysicsScene ps([](Scene& s) {
    addGround(s)->addComponent<Recorder>();
    addBox(s, "Box", vec3(0, 2.5f, 0), vec3(1), 2)->addComponent<Recorder>();
  });
  auto* box = ps.find("Box")->getComponent<Recorder>();
  auto* ground = ps.find("Ground")->getComponent<Recorder>();
  ps.steps(200);                    // lands (no bounce: default materials) and rests
  ASSERT_EQ(box->hits.size(), 1u);  // one report for the contact's beginning, none while resting
  ASSERT_EQ(ground->hits.size(), 1u);
  const Collision& hit = box->hits[0];
  // Fell 2 m: about 6.26 m/s, measured before the solver stopped it.
  EXPECT_NEAR(hit.relativeVelocity.y, -6.26f, 0.2f);
  EXPECT_EQ(hit.gameObject.get(), ps.find("Ground"));
  EXPECT_EQ(hit.collider.get(), ps.find("Ground")->getComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody.get(), nullptr);
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_EQ(p.thisCollider.get(), ps.find("Box")->getComponent<BoxCollider>());
    EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);  // from the ground towards the box
    EXPECT_NEAR(p.point.y, 0.f, 0.1f);
  }
  // The impulse stopped 2 kg at 6.26 m/s (plus that step's gravity): about 12.5 N·s, upwards.
  EXPECT_NEAR(hit.impulse.y, 2 * 6.26f, 1.5f);
  // The ground hears the mirror image.
  const Collision& other = ground->hits[0];
  EXPECT_EQ(other.gameObject.get(), ps.find("Box"));
  EXPECT_NEAR(other.relativeVelocity.y, 6.26f, 0.2f);
  EXPECT_NEAR(other.contacts[0].normal.y, -1.f, 1e-3f);
  EXPECT_EQ(other.contacts[0].thisCollider.get(), ps.find("Ground")->getComponent<BoxCollider>());
  EXPECT_NEAR(other.impulse.y, -hit.impulse.y, 1e-4f);
}

TEST(Contact, EachNewTouchIsReportedOnce) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addBox(s, "Box", vec3(0, 2.5f, 0))->addComponent<Recorder>();
  });
  PhysicsMaterial& bouncy = ps.engine.assets().create<PhysicsMaterial>("bouncy");
  bouncy.bounciness = 1;
  ps.find("Box")->getComponent<BoxCollider>()->material = bouncy;
  ps.find("Ground")->getComponent<BoxCollider>()->material = bouncy;
  ps.steps(170);  // 3.4 s: a drop of 2 m takes 0.64 s, each full bounce 1.28 s
  auto* rec = ps.find("Box")->getComponent<Recorder>();
  EXPECT_EQ(rec->hits.size(), 3u);
}

// A body of two parts on child objects; the left part hangs lower, so it lands first.
void buildTwoParts(Scene& s) {
  addGround(s)->addComponent<Recorder>();
  GameObject* body = s.createObject("Body");
  body->transform().setPosition(vec3(0, 2, 0));
  body->addComponent<Rigidbody>();
  body->addComponent<Recorder>();
  GameObject* left = s.createObject("Left", &body->transform());
  left->transform().setLocalPosition(vec3(-1, -0.5f, 0));
  left->addComponent<BoxCollider>();
  left->addComponent<Recorder>();
  GameObject* right = s.createObject("Right", &body->transform());
  right->transform().setLocalPosition(vec3(1, 0, 0));
  right->addComponent<BoxCollider>();
  right->addComponent<Recorder>();
}

TEST(Contact, ContactOnAChildPartNamesThePartAndReachesBothObjects) {
  PhysicsScene ps(buildTwoParts);
  auto* body = ps.find("Body")->getComponent<Recorder>();
  while (body->hits.empty() && ps.engine.time().frameCount < 200) ps.steps(1);
  ASSERT_EQ(body->hits.size(), 1u);
  Collider* left = ps.find("Left")->getComponent<BoxCollider>();
  for (const ContactPoint& p : body->hits[0].contacts) EXPECT_EQ(p.thisCollider.get(), left);
  EXPECT_EQ(ps.find("Left")->getComponent<Recorder>()->hits.size(), 1u);  // once each
  EXPECT_TRUE(ps.find("Right")->getComponent<Recorder>()->hits.empty());
  const Collision& g = ps.find("Ground")->getComponent<Recorder>()->hits.at(0);
  EXPECT_EQ(g.gameObject.get(), ps.find("Left"));
  EXPECT_EQ(g.rigidbody.get(), ps.find("Body")->getComponent<Rigidbody>());
}

TEST(Contact, PartTakenOutOfTheBodyIsNoLongerReportedByIt) {
  // Set loose as the game does it (out of the hierarchy, a body of its own), or only moved out.
  for (bool ownBody : {true, false}) {
    PhysicsScene ps(buildTwoParts);
    ps.steps(100);  // landed and tilted onto both parts
    GameObject* left = ps.find("Left");
    left->transform().setParent(nullptr);
    if (ownBody) left->addComponent<Rigidbody>();
    auto* body = ps.find("Body")->getComponent<Recorder>();
    body->hits.clear();
    // Drop the body again, away from the loose part.
    ps.find("Body")->transform().setPosition(vec3(10, 3, 0));
    ps.steps(150);
    ASSERT_FALSE(body->hits.empty()) << "own body: " << ownBody;
    Collider* leftCollider = left->getComponent<BoxCollider>();
    Collider* rightCollider = ps.find("Right")->getComponent<BoxCollider>();
    for (const Collision& c : body->hits)
      for (const ContactPoint& p : c.contacts) {
        EXPECT_NE(p.thisCollider.get(), leftCollider);
        EXPECT_EQ(p.thisCollider.get(), rightCollider);
      }
    EXPECT_EQ(leftCollider->attachedRigidbody(),
              ownBody ? left->getComponent<Rigidbody>() : nullptr);
    // The body fell with one part only: it rests on it, 0.5 above the ground.
    EXPECT_NEAR(ps.find("Right")->transform().position().y, 0.5f, 0.02f);
  }
}

// Switches another object off when its own object is hit.
struct SwitchOff : Behaviour<SwitchOff> {
  Ref<GameObject> target;
  void onCollisionEnter(const Collision&) override {
    if (target) target->setActive(false);
  }
};

TEST(Contact, ObjectSwitchedOffByAnEarlierReportHearsNothingMore) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    GameObject* a = addBox(s, "A", vec3(-2, 1, 0));
    GameObject* b = addBox(s, "B", vec3(2, 1, 0));
    a->addComponent<SwitchOff>()->target = b;
    b->addComponent<SwitchOff>()->target = a;
    a->addComponent<Recorder>();
    b->addComponent<Recorder>();
  });
  GameObject* b = ps.find("B");
  ps.steps(100);  // both land in the same step; A's report comes first (A was made first)
  EXPECT_NE(ps.find("A"), nullptr);
  EXPECT_EQ(ps.find("B"), nullptr);
  EXPECT_TRUE(b->getComponent<Recorder>()->hits.empty());
  EXPECT_EQ(ps.find("A")->getComponent<Recorder>()->hits.size(), 1u);
}

}  // namespace
}  // namespace tr::test
