// References that read as empty once their target is gone, and copies of templates and live
// objects whose references into the copied hierarchy point into the copy.

#include <tuple>

#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

class Refs : public SceneTest {};

// One delay given to destroy, with the number of frames the target outlives the call. Even a delay
// of 0 leaves it readable until the next frame has run, hence 1 and not 0.
struct GoneCase {
  const char* name;
  float delay;
  int framesStillThere;  // whole frames after the destroy call in which the Ref still reads
};

class RefGone : public SceneTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(RefGone, ReadsEmptyOnceTheTargetIsDestroyed) {
  const GoneCase& c = GetParam();
  GameObject* go = nullptr;
  load([&](Scene& s) { go = s.createObject("target"); });
  Passive* part = go->addComponent<Passive>();
  Ref<GameObject> object(go);
  Ref<Passive> component(part);
  Ref<Transform> transform(go->transform());
  // The same component seen through its base class, so the typed and the base reference must empty
  // together.
  Ref<Component> base(part);
  engine.scene()->destroy(*go, c.delay);
  for (int i = 0; i < c.framesStillThere; ++i) {
    ASSERT_TRUE(object && component && transform && base) << "frame " << i;
    engine.runFrame(kFrame);
    // Skipped after the last frame, when the target should be gone. With 6 frames, the object is
    // checked after frames 1 to 5 and must be empty after the sixth.
    if (i + 1 < c.framesStillThere) {
      EXPECT_TRUE(object) << "frame " << i;
    }
  }
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(transform);
  EXPECT_FALSE(base);
  EXPECT_EQ(object.get(), nullptr);

  // The freed slots are used again; the old references stay empty.
  for (int i = 0; i < 8; ++i) engine.scene()->createObject("new")->addComponent<Passive>();
  // A reference that knew only its slot would now find one of the new objects.
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
}

INSTANTIATE_TEST_SUITE_P(Delays, RefGone,
                         ::testing::Values(GoneCase{"now", 0, 1}, GoneCase{"after_0_1_s", 0.1f, 6},
                                           GoneCase{"after_1_s", 1, 60}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Refs, ADestroyedComponentLeavesItsObjectsReferencesAlone) {
  GameObject* go = nullptr;
  load([&](Scene& s) { go = s.createObject("target"); });
  Ref<Passive> part(go->addComponent<Passive>());
  Ref<GameObject> object(go);
  engine.scene()->destroy(*part);
  engine.runFrame(kFrame);
  EXPECT_FALSE(part);
  EXPECT_TRUE(object);
  // The transform exists but is no Passive, so the cast gives null instead of a pointer of the
  // wrong type.
  EXPECT_EQ(Ref<Component>(go->transform()).as<Passive>(), nullptr);
}

// A component of a throwable: references to its own hierarchy, to outside objects, and the
// same kinds of reference held in a container, a struct member and a captured lambda.
struct Piece {
  Ref<Transform> where;
  int count = 0;
};

// Holds a reference in each form that a copy must redirect. References into the copied tree have
// to lead to the copy's own objects, while the one to an outside object has to stay as it is.
class Holder : public Behaviour<Holder> {
 public:
  Ref<GameObject> self;
  Ref<Transform> child;
  Ref<Holder> peer;         // the holder on the child
  Ref<GameObject> outside;  // not part of the copied hierarchy
  std::vector<Ref<GameObject>> list;
  Piece piece;
  // The reference sits inside the captured state of a type-erased function, where walking the
  // plain fields would not find it.
  std::function<GameObject*()> finder;
  // A plain pointer, not a Ref: copies keep it, so original and copies report to the same list.
  // Null means nothing is recorded.
  std::vector<Holder*>* started = nullptr;
  void start() override {
    if (started) started->push_back(this);
  }
};

class Instantiate : public SceneTest {
 protected:
  GameObject* outside = nullptr;
  std::vector<Holder*> started;
  // Counts by address, so a pooled copy that is used again at the same address adds to its earlier
  // count.
  size_t starts(Holder* h) const {
    return static_cast<size_t>(std::count(started.begin(), started.end(), h));
  }

  // root (Holder) -> child (Holder): every reference of root's Holder points into the tree.
  GameObject* buildTree(Scene& s, bool asTemplate) {
    // Only the root is made as a template; the child becomes part of it through its parent. The
    // member outside must be set before this call, or the references to it are built empty.
    GameObject* root = asTemplate ? s.createTemplate("root") : s.createObject("root");
    GameObject* kid = s.createObject("child", &root->transform());
    kid->transform().setLocalPosition({0, 1, 0});
    Holder* h = root->addComponent<Holder>();
    Holder* k = kid->addComponent<Holder>();
    h->started = k->started = &started;
    k->self = kid;
    h->self = root;
    h->child = kid->transform();
    h->peer = k;
    h->outside = outside;
    // The order matters: expectPointsInto checks the list by index, with the outside object
    // between two that belong to the tree.
    h->list = {Ref<GameObject>(kid), Ref<GameObject>(outside), Ref<GameObject>(root)};
    h->piece = {kid->transform(), 3};
    Ref<GameObject> captured(kid);
    h->finder = [captured] { return captured.get(); };
    return root;
  }

  // Checks a tree against itself: the root and child are looked up through the hierarchy, then
  // each reference must lead to them or to the shared outside object. This makes it fit for copies
  // and for their source, which copying must not alter. A failed ASSERT leaves only this helper,
  // not the calling test.
  void expectPointsInto(GameObject& root, const char* what) {
    SCOPED_TRACE(what);
    Holder* h = root.getComponent<Holder>();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(root.transform().childCount(), 1);
    GameObject& kid = root.transform().child(0)->gameObject();
    EXPECT_EQ(h->self.get(), &root);
    EXPECT_EQ(h->child.get(), &kid.transform());
    EXPECT_EQ(h->peer.get(), kid.getComponent<Holder>());
    EXPECT_EQ(h->peer->self.get(), &kid);
    EXPECT_EQ(h->outside.get(), outside);
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[0].get(), &kid);
    EXPECT_EQ(h->list[1].get(), outside);
    EXPECT_EQ(h->list[2].get(), &root);
    EXPECT_EQ(h->piece.where.get(), &kid.transform());
    EXPECT_EQ(h->piece.count, 3);
    EXPECT_EQ(h->finder(), &kid);
  }
};

TEST_F(Instantiate, ATemplateCopyGetsItsOwnComponentsAndReferences) {
  GameObject* proto = nullptr;
  load([&](Scene& s) {
    outside = s.createObject("outside");
    proto = buildTree(s, true);
  });
  EXPECT_EQ(engine.scene()->find("root"), nullptr) << "a template is not in the live scene";
  GameObject* copy =
      engine.scene()->instantiate(*proto, vec3(0, 0, 5), angleAxis(90, kUp), nullptr);
  GameObject* second = engine.scene()->instantiate(*proto, nullptr);
  // The copies need a frame for their start calls before these are counted.
  engine.runFrame(kFrame);

  expectPointsInto(*proto, "the template is untouched");
  expectPointsInto(*copy, "the first copy");
  expectPointsInto(*second, "the second copy");
  EXPECT_NE(copy->getComponent<Holder>(), proto->getComponent<Holder>());
  EXPECT_NE(copy->getComponent<Holder>(), second->getComponent<Holder>());
  EXPECT_EQ(starts(copy->getComponent<Holder>()), 1u);
  EXPECT_EQ(starts(proto->getComponent<Holder>()), 0u) << "a template runs no lifecycle";
  // The child's offset (0, 1, 0) lies on the axis of the 90 degree turn, so only the move to (0,
  // 0, 5) shows: (0, 1, 5).
  EXPECT_LT(glm::length(copy->transform().child(0)->position() - vec3(0, 1, 5)), 1e-5f);
  // Holder overrides start but no update, so neither the template nor its copies may add to the
  // update list.
  EXPECT_EQ(engine.scene()->updateCount(), 0u);

  // Destroying a copy leaves the template and the other copy whole.
  engine.scene()->destroy(*copy);
  engine.runFrame(kFrame);
  expectPointsInto(*proto, "the template after a copy went");
  expectPointsInto(*second, "the other copy after a copy went");
}

TEST_F(Instantiate, ALiveObjectCopiesTheSameWay) {
  GameObject* live = nullptr;
  load([&](Scene& s) {
    outside = s.createObject("outside");
    live = buildTree(s, false);
  });
  Holder* original = live->getComponent<Holder>();
  ASSERT_EQ(starts(original), 1u);
  // Disabled on the original before copying, so the copy has to take over this state rather than
  // begin enabled.
  original->transform().child(0)->gameObject().getComponent<Holder>()->setEnabled(false);

  // The new parent is also the target of the outside references. Hanging the copy under it must
  // not make it count as part of the copied tree.
  GameObject* copy = engine.scene()->instantiate(*live, &outside->transform());
  engine.runFrame(kFrame);
  expectPointsInto(*live, "the original");
  expectPointsInto(*copy, "the copy");
  EXPECT_EQ(copy->transform().parent(), &outside->transform());
  EXPECT_EQ(starts(copy->getComponent<Holder>()), 1u) << "the copy's lifecycle starts afresh";
  EXPECT_EQ(starts(original), 1u);
  Holder* copiedKid = copy->transform().child(0)->gameObject().getComponent<Holder>();
  EXPECT_FALSE(copiedKid->enabled()) << "a disabled component is copied disabled";
  EXPECT_EQ(starts(copiedKid), 0u);
}

// Kept copies (Scene::poolCopies): a copy taken from the pool is what a fresh copy would be.
class KeptCopies : public Instantiate {
 protected:
  GameObject* proto = nullptr;
  void SetUp() override {
    load([&](Scene& s) {
      outside = s.createObject("outside");
      proto = buildTree(s, true);
      // Tag and layer are set to values the reuse test overwrites and then expects back from the
      // template.
      proto->tag = "Effect";
      proto->layer = 3;
    });
  }
  Scene& scene() { return *engine.scene(); }
};

TEST_F(KeptCopies, AReusedCopyIsResetToAFreshCopy) {
  ASSERT_TRUE(scene().poolCopies(*proto, 1));
  EXPECT_EQ(scene().pooledCopies(*proto), 1u);
  // Both baselines are taken while the one copy is kept. They are compared once it is back in the
  // pool, so a slot or object leaked by one round of use would show.
  const size_t live = ObjectRegistry::liveCount();
  const size_t objects = scene().objectCount();

  GameObject* first = scene().instantiate(*proto, vec3(0, 0, 5), quat(1, 0, 0, 0), nullptr);
  EXPECT_EQ(scene().pooledCopies(*proto), 0u) << "the kept copy was taken";
  engine.runFrame(kFrame);
  expectPointsInto(*first, "the first use");
  Holder* h = first->getComponent<Holder>();
  EXPECT_EQ(starts(h), 1u);
  // Everything a use may change.
  first->name = "renamed";
  first->tag = "Other";
  first->layer = 7;
  first->transform().setLocalScale(4);
  first->transform().child(0)->setLocalPosition({9, 9, 9});
  // These changes lie inside the component, so resetting the object's name, tag, layer and
  // transform is not enough: its fields and references must come back from the template too.
  h->piece.count = 99;
  h->list.clear();
  h->outside.reset();
  h->finder = nullptr;
  h->peer->setEnabled(false);
  // Taken before the destroy, because the raw pointers first and h cannot show that the object is
  // gone: the pool keeps its memory.
  const Ref<GameObject> oldObject(first);
  const Ref<Holder> oldHolder(h);
  scene().destroy(*first);
  engine.runFrame(kFrame);
  EXPECT_FALSE(oldObject) << "a kept copy reads as destroyed";
  EXPECT_FALSE(oldHolder);
  EXPECT_EQ(scene().pooledCopies(*proto), 1u);
  EXPECT_EQ(ObjectRegistry::liveCount(), live) << "kept copies hold no slots";
  EXPECT_EQ(scene().objectCount(), objects);

  GameObject* second = scene().instantiate(*proto, &outside->transform());
  EXPECT_EQ(second, first) << "the kept copy's memory is reused";
  // The address is the same as before, so the id is what keeps old references from reading the new
  // use as their target.
  EXPECT_NE(second->id(), oldObject.id()) << "with a new id";
  EXPECT_FALSE(oldObject);
  engine.runFrame(kFrame);
  expectPointsInto(*second, "the second use");
  expectPointsInto(*proto, "the template");
  EXPECT_EQ(second->name, "root");
  EXPECT_EQ(second->tag, "Effect");
  EXPECT_EQ(second->layer, 3);
  EXPECT_EQ(second->transform().parent(), &outside->transform());
  EXPECT_EQ(second->transform().localScale(), vec3(1));
  EXPECT_EQ(second->transform().child(0)->localPosition(), vec3(0, 1, 0));
  // h may be used again here because second is the same memory, with the same component in it.
  EXPECT_TRUE(h->peer->enabled());
  // One start from each use, counted under the one address.
  EXPECT_EQ(starts(h), 2u) << "its lifecycle starts again";
  EXPECT_EQ(scene().find("root"), second);
}

// What is found by walking up a hierarchy (a collider's body) is kept while
// Transform::hierarchyVersion stays: the links the scene makes itself must grow it too.
TEST_F(KeptCopies, EveryLinkTheSceneMakesGrowsTheHierarchyVersion) {
  ASSERT_TRUE(scene().poolCopies(*proto, 1));
  // Runs one change and requires the version to be strictly higher afterwards. The version is a
  // static, shared by all hierarchies, so no object has to be named.
  auto expectGrows = [](const char* what, auto&& change) {
    const uint64_t before = Transform::hierarchyVersion();
    change();
    EXPECT_GT(Transform::hierarchyVersion(), before) << what;
  };
  GameObject* kept = nullptr;
  expectGrows("a kept copy taken under a parent",
              [&] { kept = scene().instantiate(*proto, &outside->transform()); });
  // The pool held a single copy and the step above took it, so this call has to build a new one.
  expectGrows("a fresh copy made under a parent",
              [&] { scene().instantiate(*proto, &outside->transform()); });
  // The frame belongs to the change: destroy only schedules, and the copy goes back to its pool
  // when the frame runs.
  expectGrows("a copy given back to its pool", [&] {
    scene().destroy(*kept);
    engine.runFrame(kFrame);
  });
}

TEST_F(KeptCopies, LifecycleAndIdsMatchAFreshCopy) {
  // The same template copied fresh and from the pool: the same calls in the same order, and
  // the copy takes the slots a fresh one would (the slots given back last are taken first).
  GameObject* recorded = scene().createTemplate("recorded");
  Recorder* r = recorded->addComponent<Recorder>();
  r->calls = &calls;
  r->label = "r";
  scene().createObject("part", &recorded->transform())->addComponent<Passive>();

  // One whole life of a copy: made, run for two frames, destroyed, and given a frame to go. It
  // returns the recorded calls with the slot indices of root and child, read while the copy still
  // lives. Only the indices are compared, since each use gets a new id.
  auto cycle = [&] {
    calls.clear();
    GameObject* copy = scene().instantiate(*recorded, nullptr);
    const ObjectId id = copy->id(), part = copy->transform().child(0)->gameObject().id();
    engine.runFrames(2, kFrame);
    scene().destroy(*copy);
    engine.runFrame(kFrame);
    return std::make_tuple(calls, id.index, part.index);
  };
  // Has to come before poolCopies, while copies are still built fresh, to give the sequence and
  // slots that the kept ones must match.
  const auto fresh = cycle();
  ASSERT_TRUE(scene().poolCopies(*recorded, 2));
  const auto firstKept = cycle();
  // By now a copy has already been through the pool once, so a trace left by that use would show
  // in the calls or slots.
  const auto secondKept = cycle();
  EXPECT_EQ(std::get<0>(firstKept), std::get<0>(fresh));
  EXPECT_EQ(std::get<0>(secondKept), std::get<0>(fresh));
  EXPECT_EQ(std::get<1>(firstKept), std::get<1>(fresh));
  EXPECT_EQ(std::get<2>(firstKept), std::get<2>(fresh));
  EXPECT_EQ(std::get<1>(secondKept), std::get<1>(fresh));
  EXPECT_EQ(std::get<2>(secondKept), std::get<2>(fresh));
  // Both copies are back, so neither round used one up.
  EXPECT_EQ(scene().pooledCopies(*recorded), 2u);
}

// A component class that opts out of pooling; having it on a template is enough for poolCopies to
// refuse.
class Unkept : public Behaviour<Unkept> {
 public:
  static constexpr bool kPooled = false;
};

TEST_F(KeptCopies, ChangedCopiesAndUnkeepableTemplatesAreFreed) {
  ASSERT_TRUE(scene().poolCopies(*proto, 1));
  GameObject* copy = scene().instantiate(*proto, nullptr);
  copy->addComponent<Passive>();  // no longer the template's shape
  scene().destroy(*copy);
  engine.runFrame(kFrame);
  // The pool does not replace the copy it lost, so the next instantiate finds it empty and must
  // still give a complete copy.
  EXPECT_EQ(scene().pooledCopies(*proto), 0u) << "a changed copy is freed, not kept";
  GameObject* again = scene().instantiate(*proto, nullptr);
  engine.runFrame(kFrame);
  expectPointsInto(*again, "a fresh copy once the pool is empty");

  GameObject* unkept = scene().createTemplate("unkept");
  unkept->addComponent<Unkept>();
  EXPECT_FALSE(scene().poolCopies(*unkept, 1));
  // The object again is a live copy made from a template, which does not make it a template
  // itself.
  EXPECT_FALSE(scene().poolCopies(*again, 1)) << "only templates";
  // A refused request must leave no copies behind.
  EXPECT_EQ(scene().pooledCopies(*unkept), 0u);
}

}  // namespace
}  // namespace tr::test
