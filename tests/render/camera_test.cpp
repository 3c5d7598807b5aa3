/*
 * Checks which camera counts as the main one and how a camera maps between world, screen and
 * viewport. The fixture sets the shared screen state to 800 x 600 before each test and restores it
 * afterwards, so expected pixels are plain numbers and other suites keep their screen. Each test
 * adds its cameras to one scene of its own engine.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Screen::State();
    Screen::State().width = 800;
    Screen::State().height = 600;
  }
  void TearDown() override { Screen::State() = saved_; }
  Camera* Add(const std::string& name, const std::string& tag) {
    SceneNode* n = engine.CreateNode(name, &scene);
    n->SetTag(tag);
    return n->AddComponent<Camera>();
  }
  ScreenState saved_;
  Engine engine;
  // Must stay declared after engine: members are initialised in order, and this one calls into it.
  Scene& scene = engine.CreateScene("Cameras", 0);
};

TEST_F(CameraTest, MainIsTheFirstEnabledActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Add("Untagged", "Untagged");
  Camera* off = Add("Off", "MainCamera");
  off->SetEnabled(false);
  Camera* hidden = Add("Hidden", "MainCamera");
  hidden->node().SetActive(false);
  // Both tagged cameras come first in creation order, one disabled and one on an inactive node, so
  // null here shows that each of the two is passed over.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* main = Add("Main", "MainCamera");
  Add("Second", "MainCamera");
  EXPECT_EQ(Camera::main(), main);
}

TEST_F(CameraTest, ScreenPointsAndRaysAgreeWithTheProjection) {
  Camera* cam = Add("Main", "MainCamera");
  cam->transform().SetPosition({3, 2, -4});
  cam->transform().SetEulerAngles({10, 30, 0});
  const glm::vec3 ahead = cam->transform().position() + cam->transform().forward() * 10.0f;
  // A point on the view axis lands in the middle of the screen however the camera is turned, at
  // 800 / 2 and 600 / 2. The z it returns is the distance along the view, here 10 units.
  glm::vec3 centre = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(centre.x, 400, 1e-3);
  EXPECT_NEAR(centre.y, 300, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  const glm::vec3 right = ahead + cam->transform().right() * 2.0f, up = ahead + cam->transform().up() * 2.0f;
  EXPECT_GT(cam->WorldToScreenPoint(right).x, 400) << "+x is to the right on screen";
  EXPECT_GT(cam->WorldToScreenPoint(up).y, 300) << "screen y grows upwards";

  // The last point is offset along world axes, so it tests a different depth as well as a place
  // off the centre.
  for (glm::vec3 p : {ahead, right, up, ahead + glm::vec3(-3, 1, 5)}) {
    glm::vec3 s = cam->WorldToScreenPoint(p);
    Ray ray = cam->ScreenPointToRay(s);
    // Unit length matters below: only then is the dot product with the direction the distance to
    // travel along the ray.
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
    // The world point lies on the ray.
    glm::vec3 onRay = ray.GetPoint(glm::dot(p - ray.origin, ray.direction));
    EXPECT_NEAR(glm::length(onRay - p), 0, 1e-3);
    glm::vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::length(back - p), 0, 1e-3);
  }
  // The centre ray is the camera's forward vector.
  Ray mid = cam->ScreenPointToRay({400, 300, 0});
  EXPECT_NEAR(glm::dot(mid.direction, cam->transform().forward()), 1, 1e-5);
}

TEST_F(CameraTest, ViewportRectScalesPixelsAndViewport) {
  Camera* cam = Add("Main", "MainCamera");
  // The right half of the screen: 800 * 0.5 = 400 pixels wide, starting at x = 400, and the full
  // 600 high.
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(cam->pixelWidth(), 400);
  EXPECT_EQ(cam->pixelHeight(), 600);
  // The viewport's middle is 400 + 0.5 * 400 = 600 across and 0.5 * 600 = 300 up; the way back
  // gives (600 - 400) / 400 = 0.5.
  glm::vec3 s = cam->ViewportToScreenPoint({0.5f, 0.5f, 1});
  EXPECT_FLOAT_EQ(s.x, 600);
  EXPECT_FLOAT_EQ(s.y, 300);
  glm::vec3 v = cam->ScreenToViewportPoint(s);
  EXPECT_FLOAT_EQ(v.x, 0.5f);
}

}  // namespace
}  // namespace solvane
