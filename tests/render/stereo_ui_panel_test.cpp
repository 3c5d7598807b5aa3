// The stereo view's panel placement and its gaze along the head, without a
// display: placing the panel draws nothing.

#include "frontend/render/stereo_ui_panel.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/viewer/viewer.h"

namespace solvane {
namespace {

class StereoPanelPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer::Viewer::Shared().Reset();
    SceneNode* n = engine.CreateNode("Main Camera", &scene);
    n->transform().SetPosition({1, 1.6f, 2});
    n->transform().SetEulerAngles({0, 90, 0});  // facing +x
    n->SetTag("MainCamera");
    camera = n->AddComponent<Camera>();
    // The head reaches the camera in each frame's tracked-pose stage.
    viewer::InstallSystems(engine);
    engine.Step(1.0f / 60);
  }
  void TearDown() override {
    panel.Drop();
    viewer::Viewer::Shared().Reset();
  }

  Engine engine;
  Scene& scene = engine.CreateScene("Panel", 0);
  Camera* camera = nullptr;
  StereoUiPanel panel;
};

TEST_F(StereoPanelPlacement, GazeFollowsTheHeadOnTopOfTheCamera) {
  panel.Place(engine, *camera, {1280, 720});
  EXPECT_LT(glm::distance(panel.panel().center, glm::vec3(3.5f, 1.6f, 2)), 1e-4f);
  // Which side of the canvas centre the gaze lands on: -1, 0 (within a pixel) or 1, along x and y.
  auto side = [](float v, float centre) { return v > centre + 1 ? 1 : v < centre - 1 ? -1 : 0; };
  struct Case {
    float yaw, pitch;
    int x, y;
  };
  for (const Case& c : {Case{10, 0, 1, 0}, Case{-10, 0, -1, 0}, Case{0, 10, 0, -1}, Case{0, -10, 0, 1}}) {
    viewer::Viewer::Shared().SetHeadOrientation(c.yaw, c.pitch);
    engine.Step(1.0f / 60);
    const auto at = ui::GazePanelPoint();
    ASSERT_TRUE(at.has_value()) << c.yaw << " " << c.pitch;
    EXPECT_EQ(side(at->x, 640), c.x) << "yaw " << c.yaw << ", pitch " << c.pitch;
    EXPECT_EQ(side(at->y, 360), c.y) << "yaw " << c.yaw << ", pitch " << c.pitch;
  }
  viewer::Viewer::Shared().SetHeadOrientation(90, 0);
  engine.Step(1.0f / 60);
  EXPECT_FALSE(ui::GazePanelPoint().has_value()) << "looking along the panel";
}

TEST_F(StereoPanelPlacement, PanelStaysInTheWorldUntilTheCameraIsAnotherOrStereoEnds) {
  panel.Place(engine, *camera, {1280, 720});
  const glm::vec3 first = panel.panel().center;
  camera->transform().SetPosition({10, 1.6f, 2});
  panel.Place(engine, *camera, {1280, 720});
  EXPECT_EQ(panel.panel().center, first) << "the same camera walking on";

  SceneNode* other = engine.CreateNode("Other Camera", &scene);
  panel.Place(engine, *other->AddComponent<Camera>(), {1280, 720});
  EXPECT_LT(glm::distance(panel.panel().center, glm::vec3(0, 0, 2.5f)), 1e-4f) << "a new camera: placed anew";

  panel.Drop();
  EXPECT_EQ(ui::CurrentGazePointer(), nullptr);
}

// The reading rule: the smallest text's capitals span kMinCapEyePixels where
// the gaze meets the panel's middle, whatever the eye's pixels, within the
// panel's narrowest and widest angles.
TEST(StereoPanelSize, GivesTheSmallestTextTheRulesCapitalHeightInTheEye) {
  constexpr float cap = 0.73f;  // capitals per unit of size
  struct Case {
    float units, eyePixelsPerTan;
  } cases[] = {{1280, 400}, {1280, 300}, {1280, 260}, {800, 300}};
  for (const Case& c : cases) {
    const float degrees = StereoUiPanel::DegreesFor(c.units, c.eyePixelsPerTan, cap);
    const float eyePixelsAcross = 2 * std::tan(glm::radians(degrees / 2)) * c.eyePixelsPerTan;
    const float capPixels = StereoUiPanel::kSmallestTextUnits * cap * eyePixelsAcross / c.units;
    if (degrees > StereoUiPanel::kHorizontalDegrees && degrees < StereoUiPanel::kMaxHorizontalDegrees)
      EXPECT_NEAR(capPixels, StereoUiPanel::kMinCapEyePixels, 1e-3f) << c.units << " " << c.eyePixelsPerTan;
    else
      EXPECT_GE(capPixels + 1e-3f,
                degrees <= StereoUiPanel::kHorizontalDegrees ? StereoUiPanel::kMinCapEyePixels : 0);
  }
  // Fewer eye pixels ask for a wider panel; the widest is the bound.
  EXPECT_GT(StereoUiPanel::DegreesFor(1280, 300, cap), StereoUiPanel::DegreesFor(1280, 400, cap));
  EXPECT_EQ(StereoUiPanel::DegreesFor(1280, 50, cap), StereoUiPanel::kMaxHorizontalDegrees);
  EXPECT_EQ(StereoUiPanel::DegreesFor(1280, 0, cap), StereoUiPanel::kHorizontalDegrees) << "eye not known";
}

}  // namespace
}  // namespace solvane
