/*
 * Checks how rigid bodies answer impulses, drag, gravity, time scale and changes made at run time.
 * Each test fills its own scene in the callback given to PhysicsScene, then advances it with
 * steps(). Impulses show in the velocity at once, while positions and the spin cap change only in
 * a step, so whether a check stands before or after steps() matters. The expected numbers rest on
 * a step of 0.02 s, so 50 steps make one second.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/physics/physics_test_scene.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

TEST(Rigidbody, ImpulseIsAnInstantChangeOfMomentumAndIsTraced) {
  PhysicsScene ps([](Scene& s) {
    addBox(s, "Light", vec3(0, 5, 0));
    addBox(s, "Heavy", vec3(5, 5, 0), vec3(1), 2);
  });
  const TempDir dir("tr_physics");
  const std::string path = (dir / "impulse_trace.jsonl").string();
  ps.engine.trace().open(path);
  Rigidbody* light = ps.find("Light")->getComponent<Rigidbody>();
  Rigidbody* heavy = ps.find("Heavy")->getComponent<Rigidbody>();

  light->addImpulse(vec3(0, 20, 20));
  EXPECT_EQ(light->velocity(), vec3(0, 20, 20));  // 1 kg: exactly the impulse, before any step
  heavy->addImpulse(vec3(0, 20, 20));
  EXPECT_EQ(heavy->velocity(), vec3(0, 10, 10));

  // A unit cube of 2 kg has I = 1/3 about each axis.
  heavy->addTorqueImpulse(vec3(0, 1, 0));
  EXPECT_NEAR(heavy->angularVelocity().y, 3.f, 1e-4f);

  // In flight the same impulse still adds exactly its size over the mass.
  ps.steps(5);
  // Five steps of gravity have already changed the velocity, so only the difference across the
  // call shows the impulse.
  const vec3 before = light->velocity();
  light->addImpulse(vec3(0, 20, 20));
  EXPECT_NEAR(light->velocity().y - before.y, 20.f, 1e-5f);
  EXPECT_NEAR(light->velocity().z - before.z, 20.f, 1e-5f);

  // Close the trace before reading it back, so that no line is still waiting in a buffer. The
  // searches below match the text literally, including field order and number format.
  ps.engine.trace().close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(R"("ev":"impulse","object":"Light","kind":"linear","v":[0,20,20])"),
            std::string::npos);
  EXPECT_NE(text.str().find(R"("ev":"impulse","object":"Heavy","kind":"angular","v":[0,1,0])"),
            std::string::npos);
}

TEST(Rigidbody, SpinIsCutToTheTopAngularSpeedAtTheNextStep) {
  PhysicsScene ps([](Scene& s) {
    addBox(s, "Spun", vec3(0, 5, 0));
    addBox(s, "Free", vec3(5, 5, 0))->getComponent<Rigidbody>()->maxAngularVelocity = 100;
  });
  Rigidbody* spun = ps.find("Spun")->getComponent<Rigidbody>();
  Rigidbody* free = ps.find("Free")->getComponent<Rigidbody>();
  // A 1 kg unit cube has I = 1/6, so 500 about each axis gives 3000 rad/s per axis, far over the
  // default cap of 7.
  spun->addTorqueImpulse(vec3(500, 500, 500));
  // 5 / (1/6) = 30 rad/s: above the default cap but below this body's own 100, so the result shows
  // which cap applies.
  free->addTorqueImpulse(vec3(5, 0, 0));
  EXPECT_GT(glm::length(spun->angularVelocity()), 1000.f);  // the impulse itself is not cut
  ps.steps(1);
  EXPECT_NEAR(glm::length(spun->angularVelocity()), 7.f, 0.05f);
  EXPECT_NEAR(free->angularVelocity().x, 30.f, 0.5f);  // under its own cap: untouched
}

TEST(Rigidbody, SleepingBodyWakesForAnImpulse) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addBox(s, "Box", vec3(0, 0.6f, 0));
  });
  ps.steps(250);  // settles, then sleeps after 2 s at rest
  Rigidbody* rb = ps.find("Box")->getComponent<Rigidbody>();
  ASSERT_TRUE(rb->isSleeping());
  rb->addImpulse(vec3(0, 5, 0));
  EXPECT_EQ(rb->velocity(), vec3(0, 5, 0));
  // In 0.2 s the box rises about 0.78 m from its rest height of 0.5. Still asleep, it would stay
  // at 0.5.
  ps.steps(10);
  EXPECT_GT(ps.find("Box")->transform().position().y, 1.f);
}

TEST(Rigidbody, ParkedKinematicBodyFliesFromWhereItsCarrierTookIt) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    GameObject* carrier = s.createObject("Carrier");
    carrier->transform().setPosition(vec3(0, 1, 0));
    carrier->addComponent<Mover>()->velocity = vec3(0, 0, 10);
    GameObject* thrown = addBox(s, "Thrown", vec3(0, 2, 0), vec3(0.5f));
    thrown->transform().setParent(&carrier->transform());
    thrown->getComponent<Rigidbody>()->isKinematic = true;
    thrown->setActive(false);
  });
  ps.steps(50);  // the carrier runs 10 m with its parked object
  GameObject* thrown = &ps.find("Carrier")->transform().child(0)->gameObject();
  ASSERT_NE(thrown, nullptr);
  const vec3 release = thrown->transform().position();
  EXPECT_NEAR(release.z, 10.f, 0.2f);

  // The release, in one frame as the game does it.
  thrown->setActive(true);
  // Detach before the launch, so that the carrier's further movement no longer moves the object.
  // The checks below also need its world position to survive the change of parent.
  thrown->transform().setParent(nullptr);
  Rigidbody* rb = thrown->getComponent<Rigidbody>();
  rb->setKinematic(false);
  EXPECT_EQ(rb->velocity(), vec3(0));  // starts at rest, not with the carrier's speed
  rb->addImpulse(vec3(0, 5, 5));
  ps.steps(1);
  const vec3 p = thrown->transform().position();
  EXPECT_NEAR(p.z, release.z + 5 * 0.02f, 1e-3f);
  // Gravity changes the velocity before the position moves: (5 - 0.1962) * 0.02 = 0.0961 m. The
  // opposite order would give 0.1 m, outside the tolerance.
  EXPECT_NEAR(p.y, release.y + (5 - 9.81f * 0.02f) * 0.02f, 1e-3f);
  ps.steps(150);
  EXPECT_NEAR(thrown->transform().position().y, 0.25f, 0.02f);  // landed and rests
}

TEST(Rigidbody, DragIsARateAndGravityStillPulls) {
  PhysicsScene ps([](Scene& s) {
    GameObject* a = addBox(s, "Drifting", vec3(0, 0, 0));
    a->getComponent<Rigidbody>()->useGravity = false;
    a->getComponent<Rigidbody>()->drag = 0.5f;
    addBox(s, "Falling", vec3(10, 0, 0))->getComponent<Rigidbody>()->drag = 0.5f;
  });
  Rigidbody* drifting = ps.find("Drifting")->getComponent<Rigidbody>();
  Rigidbody* falling = ps.find("Falling")->getComponent<Rigidbody>();
  drifting->setVelocity(vec3(10, 0, 0));
  ps.steps(50);
  EXPECT_NEAR(drifting->velocity().x, 6.0804f, 1e-3f);  // 10 / (1 + 0.5 * 0.02)^50
  // The speed settles where v = (v + 0.1962) / 1.01, that is at 0.1962 / 0.01 = 19.62. After 1050
  // steps in all, the remaining gap is about 0.0006.
  ps.steps(1000);
  // Terminal speed of "add gravity, then damp" (Bullet's own damping would give -19.82).
  EXPECT_NEAR(falling->velocity().y, -19.62f, 1e-2f);
}

TEST(Rigidbody, TimeScaleZeroStopsTheWorld) {
  PhysicsScene ps([](Scene& s) { addBox(s, "Box", vec3(0, 5, 0)); });
  ps.steps(10);
  const vec3 p = ps.find("Box")->transform().position();
  const uint64_t steps = ps.world().stepCount();
  ps.engine.setTimeScale(0);
  ps.steps(30);
  EXPECT_EQ(ps.world().stepCount(), steps);
  EXPECT_EQ(ps.find("Box")->transform().position(), p);
  ps.engine.setTimeScale(1);
  // One step at normal scale must move the box again, so the pause leaves it neither asleep nor
  // stuck.
  ps.steps(1);
  EXPECT_LT(ps.find("Box")->transform().position().y, p.y);
}

TEST(Rigidbody, BodyAddedAtRunTimeTakesTheCollidersOfItsObject) {
  PhysicsScene ps([](Scene& s) {
    addGround(s);
    addBox(s, "Part", vec3(0, 3, 0), vec3(1), 0);  // static: hangs in the air
  });
  ps.steps(20);
  GameObject* part = ps.find("Part");
  EXPECT_EQ(part->transform().position().y, 3.f);
  Rigidbody* rb = part->addComponent<Rigidbody>();
  // Checked before any step: the collider must be attached by addComponent itself.
  EXPECT_EQ(part->getComponent<BoxCollider>()->attachedRigidbody(), rb);
  ps.steps(150);
  EXPECT_NEAR(part->transform().position().y, 0.5f, 0.01f);
  EXPECT_EQ(rb->mass, 1.f);
}

TEST(Rigidbody, TemplateCopiesGetBodiesOfTheirOwn) {
  GameObject* tmpl = nullptr;
  PhysicsScene ps([&](Scene& s) {
    addGround(s);
    tmpl = s.createTemplate("Crate");
    tmpl->addComponent<BoxCollider>();
    tmpl->addComponent<Rigidbody>()->mass = 3;
  });
  GameObject* a = ps.scene().instantiate(*tmpl, vec3(0, 3, 0), quat(1, 0, 0, 0));
  GameObject* b = ps.scene().instantiate(*tmpl, vec3(0, 5, 0), quat(1, 0, 0, 0));
  ps.steps(200);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(b->transform().position().y, 1.5f, 0.02f);  // stacked on the first
  EXPECT_EQ(b->getComponent<Rigidbody>()->mass, 3.f);
  // Only the two copies count as bodies; neither the template nor the ground adds one.
  EXPECT_EQ(ps.world().bodyCount(), 2);
}

// A post tips back while its centre of mass lies inside the lower edge. With the centre in the
// middle, 0.8 above the base and 0.1 from the edge, the limit is atan(0.1 / 0.8), about 7 degrees.
// Lowered by 0.7 it is 0.1 above the base and the limit is 45 degrees. The tilt of 28.6 lies
// between the two.
TEST(Rigidbody, CentreOfMassDecidesWhetherATiltedPostRightsItself) {
  struct Case {
    vec3 com;
    bool upright;
  };
  for (const Case& c : {Case{vec3(0), false}, Case{vec3(0, -0.7f, 0), true}}) {
    PhysicsScene ps([&](Scene& s) {
      addGround(s);
      GameObject* post = addBox(s, "Post", vec3(0, 0.85f, 0), vec3(0.2f, 1.6f, 0.2f));
      post->transform().setRotation(angleAxis(28.6f, kForward));
    });
    ps.find("Post")->getComponent<Rigidbody>()->setCenterOfMass(c.com);
    ps.steps(500);
    // The y of the up axis is the cosine of the tilt: 1 when upright, about 0.88 at the start and
    // near 0 when lying down.
    const float upY = ps.find("Post")->transform().up().y;
    if (c.upright) EXPECT_GT(upY, 0.99f) << "com " << c.com.y;
    else EXPECT_LT(upY, 0.2f) << "com " << c.com.y;
  }
}

}  // namespace
}  // namespace tr::test
