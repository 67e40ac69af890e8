// Finding components by class: a final component class is found by its tag, any other by its
// class chain. Both must answer as a dynamic_cast would, also for classes derived from a
// component class without a Behaviour of their own.

#include "tests/core/scene_fixture.h"

namespace tr::test {
namespace {

struct Shape : Behaviour<Shape> {};               // others derive from it
struct Round final : Behaviour<Round, Shape> {};  // its own tag
struct Square final : Shape {};                   // final, but it carries Shape's tag
struct Plain final : Behaviour<Plain> {};

class ComponentLookup : public SceneTest {};

TEST_F(ComponentLookup, ByClassFindsWhatADynamicCastFinds) {
  Scene& s = loadEmpty();
  GameObject& go = *s.createObject("shapes");
  auto* shape = go.addComponent<Shape>();
  auto* square = go.addComponent<Square>();
  auto* round = go.addComponent<Round>();
  EXPECT_EQ(go.getComponent<Shape>(), shape);
  EXPECT_EQ(go.getComponent<Square>(), square);
  EXPECT_EQ(go.getComponent<Round>(), round);
  EXPECT_EQ(go.getComponent<Plain>(), nullptr);
  EXPECT_EQ(go.getComponents<Shape>(), (std::vector<Shape*>{shape, square, round}));
  EXPECT_EQ(go.getComponents<Round>(), (std::vector<Round*>{round}));

  GameObject& other = *s.createObject("plain");
  auto* plain = other.addComponent<Plain>();
  EXPECT_EQ(other.getComponent<Plain>(), plain);
  EXPECT_EQ(other.getComponent<Round>(), nullptr);
  EXPECT_EQ(other.getComponent<Shape>(), nullptr);
  EXPECT_EQ(plain->getComponent<Transform>(), &other.transform());
}

}  // namespace
}  // namespace tr::test
