// Camera conversions between world, screen and viewport positions.

#include "platform/core/camera.h"
#include "tests/core/scene_fixture.h"
#include "tests/support/expect_near.h"

namespace tr::test {
namespace {

// Gives each test one camera, left at its default pose, and a 540 x 960 screen. That is 9:16 with
// its centre at (270, 480), the numbers the expected positions are built on.
class Cameras : public SceneTest {
 protected:
  Camera* camera = nullptr;
  void SetUp() override {
    load([&](Scene& s) {
      GameObject* go = s.createObject("camera");
      go->tag = "MainCamera";
      camera = go->addComponent<Camera>();
    });
    engine.setScreenSize({540, 960});
  }
};

TEST_F(Cameras, TheMainCameraIsFound) { EXPECT_EQ(engine.mainCamera(), camera); }

TEST_F(Cameras, PerspectiveMapsTheFrustumOntoTheScreen) {
  camera->fieldOfView = 60;
  // The field of view is vertical, so half of 60 degrees gives the half height: 10 * tan(30) is
  // about 5.77, and the half width about 3.25.
  const float d = 10, halfHeight = d * std::tan(glm::radians(30.f));
  const float halfWidth = halfHeight * 540.f / 960.f;
  struct Case {
    vec3 world, screen;
  };
  // Screen y grows upwards from the bottom left, and z carries the depth through. Half way to the
  // right edge is 270 + 270 / 2 = 405.
  const Case cases[] = {
      {{0, 0, d}, {270, 480, d}},                 // straight ahead: the centre
      {{0, halfHeight, d}, {270, 960, d}},        // top edge of the view
      {{-halfWidth, -halfHeight, d}, {0, 0, d}},  // bottom left corner
      {{halfWidth / 2, 0, d}, {405, 480, d}},     // right is +x
  };
  for (const Case& c : cases) {
    expectNear(camera->worldToScreenPoint(c.world), c.screen, 1e-2f, "world to screen");
    expectNear(camera->screenToWorldPoint(c.screen), c.world, 1e-3f, "screen to world");
  }
}

// Framed at 9:16, a taller screen keeps the width (and shows more above and below); a wider one
// keeps the height. Both projections, and the conversions with them.
TEST_F(Cameras, KeepsTheWidthOnScreensNarrowerThanItsAspect) {
  camera->keepWidthBelowAspect = 9.f / 16;
  const float d = 10;
  for (bool ortho : {false, true}) {
    camera->orthographic = ortho;
    camera->fieldOfView = 60;
    camera->orthographicSize = 5;
    engine.setScreenSize({540, 960});
    const float halfHeight = ortho ? 5 : d * std::tan(glm::radians(30.f));
    // Both points sit on the edges of the 9:16 view, so the other screens show which edge stays
    // put.
    const vec3 rightEdge{halfHeight * 9 / 16, 0, d}, topEdge{0, halfHeight, d};
    expectNear(camera->worldToScreenPoint(rightEdge), {540, 480, d}, 1e-2f, "9:16 right edge");
    expectNear(camera->worldToScreenPoint(topEdge), {270, 960, d}, 1e-2f, "9:16 top edge");

    engine.setScreenSize({360, 780});  // taller: the same width fills it
    expectNear(camera->worldToScreenPoint(rightEdge), {360, 390, d}, 1e-2f, "tall right edge");
    // The view is now 0.5625 * 780 / 360 = 1.21875 times as high, so the old top edge falls at 390
    // + 390 / 1.21875 = 710, below 740.
    EXPECT_LT(camera->worldToScreenPoint(topEdge).y, 780 - 40) << "more shows above";
    expectNear(camera->screenToWorldPoint({360, 390, d}), rightEdge, 1e-3f, "tall, back");

    engine.setScreenSize({1280, 720});  // wider: the height holds
    expectNear(camera->worldToScreenPoint(topEdge), {640, 720, d}, 1e-2f, "wide top edge");
    // The old right edge falls at 640 + 360 * 9 / 16 = 842.5, well short of 1080.
    EXPECT_LT(camera->worldToScreenPoint(rightEdge).x, 1280 - 200) << "more shows beside";
  }
  camera->keepWidthBelowAspect = 0;
  engine.setScreenSize({360, 780});
  EXPECT_FLOAT_EQ(camera->verticalFieldOfView(), 60) << "off, the vertical field holds";
}

TEST_F(Cameras, ConversionsRoundTripForAPlacedCamera) {
  Transform& t = camera->transform();
  // The right-hand factor applies first: pitch by 15 degrees, then yaw by 25.
  t.setPositionAndRotation({3, 5, -8}, angleAxis(25, kUp) * angleAxis(15, kRight));
  for (bool ortho : {false, true}) {
    camera->orthographic = ortho;
    for (vec3 world : {vec3(0, 0, 0), vec3(4, 6, 2), vec3(-2, 3, 10)}) {
      vec3 screen = camera->worldToScreenPoint(world);
      // Depth is measured along the forward axis, not as the straight distance to the point.
      // Perspective divides by it, so the points chosen must not have a depth of zero.
      EXPECT_NEAR(screen.z, glm::dot(world - t.position(), t.forward()), 1e-3f)
          << "z is the distance in front of the camera";
      expectNear(camera->screenToWorldPoint(screen), world, 1e-3f,
                 ortho ? "orthographic round trip" : "perspective round trip");
    }
  }
}

TEST_F(Cameras, OrthographicSizeIsHalfTheViewHeight) {
  camera->orthographic = true;
  camera->orthographicSize = 4;
  // Depths 7 and 1 differ on purpose: without perspective, depth does not move a point on the
  // screen.
  expectNear(camera->worldToScreenPoint({0, 4, 7}), {270, 960, 7}, 1e-2f, "top edge");
  expectNear(camera->worldToScreenPoint({4 * 540.f / 960.f, 0, 1}), {540, 480, 1}, 1e-2f,
             "right edge");
}

TEST_F(Cameras, ViewportIsTheScreenFromZeroToOne) {
  // 135 / 540 = 0.25 and 960 / 960 = 1; the depth is passed on unscaled.
  expectNear(camera->screenToViewportPoint({135, 960, 2}), {0.25f, 1, 2}, 1e-6f, "to viewport");
  expectNear(camera->viewportToScreenPoint({0.5f, 0.25f, 3}), {270, 240, 3}, 1e-4f, "to screen");
}

}  // namespace
}  // namespace tr::test
