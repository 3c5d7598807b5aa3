// The stereo view's gaze pointer: where the gaze ray meets the panel that
// shows the screen-space canvases, and clicks there by trigger and script.

#include "platform/ui/gaze_pointer.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/script/commands.h"
#include "platform/viewer/viewer.h"
#include "ui/ui_fixture.h"

namespace solvane::test {
namespace {

// Shared by the panel's placement and the eye of the test rays, so a level ray meets the panel at
// half its height.
constexpr float kEyeHeight = 1.6f;

// The ray from an eye at (0, 1.6, 0) towards a pixel of the panel.
ui::PointerRay RayToPixel(const ui::GazePanel& p, glm::vec2 pixel) {
  // Maps the pixel to an offset from the panel's centre in fractions of its size, with y growing
  // upwards: on 1280 x 720, (1000, 100) gives about (0.281, -0.361).
  const glm::vec2 uv = pixel / glm::vec2(p.pixels) - 0.5f;
  const glm::vec3 target = p.center + p.right * (uv.x * p.size.x) + p.up * (uv.y * p.size.y);
  const glm::vec3 eye(0, kEyeHeight, 0);
  return {eye, glm::normalize(target - eye)};
}

TEST(GazePanel, StandsAheadAtEyeHeightAndSpansTheAskedAngle) {
  // The camera looks along +x and a little down: the panel faces it level.
  const glm::vec3 forward = glm::normalize(glm::vec3(1, -0.3f, 0));
  const ui::GazePanel p = ui::GazePanel::InFrontOf({0, kEyeHeight, 0}, forward, {1280, 720}, 2.5f, 60);
  EXPECT_NEAR(glm::distance(p.center, glm::vec3(2.5f, kEyeHeight, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(p.right, glm::vec3(0, 0, -1)), 0, 1e-5f) << "right of a +x view is -z";
  // Half the width over the distance is the tangent of half the angle, so 60 degrees at 2.5 needs
  // a width of about 2.89.
  const float halfAngle = std::atan2(p.size.x * 0.5f, 2.5f);
  EXPECT_NEAR(glm::degrees(halfAngle) * 2, 60, 0.01f);
  EXPECT_NEAR(p.size.y / p.size.x, 720.0f / 1280.0f, 1e-5f);
}

TEST(GazePanel, RayMapsToCanvasPixels) {
  const ui::GazePanel p = ui::GazePanel::InFrontOf({0, kEyeHeight, 0}, {0, 0, 1}, {1280, 720});
  const glm::vec3 eye(0, kEyeHeight, 0);
  struct Case {
    const char* what;
    ui::PointerRay ray;
    std::optional<glm::vec2> expected;
  };
  // The direction's length must not matter, and a ray that is parallel to the panel, points away
  // from it or passes beside it has no point.
  const Case cases[] = {
      {"straight ahead: the canvas centre", {eye, {0, 0, 1}}, glm::vec2(640, 360)},
      {"towards a pixel right of and below the centre", RayToPixel(p, {1000, 100}), glm::vec2(1000, 100)},
      {"a longer direction vector", {eye, {0, 0, 7}}, glm::vec2(640, 360)},
      {"looking back", {eye, {0, 0, -1}}, std::nullopt},
      {"along the panel's plane", {eye, {1, 0, 0}}, std::nullopt},
      {"beside the panel", {eye, glm::normalize(glm::vec3(1, 0, 1))}, std::nullopt},
      {"from behind the panel", {{0, kEyeHeight, 5}, {0, 0, 1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = ui::PanelPointOf(p, c.ray);
    // Stops the test on a mismatch, so that neither optional is dereferenced while empty below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (got) {
      EXPECT_LT(glm::distance(*got, *c.expected), 0.01f) << c.what;
    }
  }
}

// A screen of 800 x 600 while the panel lays the canvases out at 1280 x 720,
// with a head at eye height looking along +z.
class GazeOnPanel : public UiFixture {
 protected:
  void SetUp() override {
    // The viewer is shared between tests, so a head pose or held trigger left by an earlier one is
    // cleared before the pointer is installed.
    UiFixture::SetUp();
    viewer::Viewer::Shared().Reset();
    canvas = MakeCanvas("Canvas");
    MakeButton(*canvas, "Centre", {0, 0});
    MakeButton(*canvas, "Left", {-400, 200});
    ui::GazePointer g;
    g.panel = ui::GazePanel::InFrontOf({0, kEyeHeight, 0}, {0, 0, 1}, {1280, 720});
    // Reads the head rotation at each call, so a LookAt made after the pointer is installed still
    // moves the gaze.
    g.gazeRay = [] {
      const glm::vec3 forward = viewer::HeadRotation() * glm::vec3(0, 0, 1);
      return std::optional<ui::PointerRay>(ui::PointerRay{{0, kEyeHeight, 0}, forward});
    };
    // Copied before g is moved away; LookAt aims with this copy.
    panel = g.panel;
    ui::SetGazePointer(std::move(g));
  }
  void TearDown() override {
    // The pointer is set outside the fixture object, so it would outlive this test if it were not
    // removed here.
    ui::SetGazePointer(std::nullopt);
    viewer::Viewer::Shared().Reset();
    UiFixture::TearDown();
  }
  // Turns the head so that the gaze runs through `pixel` of the panel.
  void LookAt(glm::vec2 pixel) {
    const glm::vec3 d = RayToPixel(panel, pixel).direction;
    // Yaw is measured from +z towards +x. Pixel (240, 560) lies left of and above the centre, so
    // its yaw and pitch are both negative.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = -glm::degrees(std::asin(d.y));  // positive pitch looks down
    viewer::Viewer::Shared().SetHeadOrientation(yaw, pitch);
  }
  // Press and release each get a frame of their own, so the UI sees both states.
  void PullTrigger() {
    viewer::Viewer::Shared().SetTriggerDown(true);
    Frame();
    viewer::Viewer::Shared().SetTriggerDown(false);
    Frame();
  }
  // Runs one script command to its end and returns an empty string on success, else the failure
  // text. The command must exist, as the result of Find is dereferenced unchecked.
  std::string RunLine(const std::string& text) {
    script::Line line{1, text, *script::SplitWords(text)};
    // One context serves all the calls, with its call count raised before each, so a command can
    // spread its work over up to ten frames.
    script::Context ctx(engine, line);
    for (int frame = 0; frame < 10; ++frame) {
      ++ctx.calls;
      const script::Status s = script::Find(line.words.at(0))->run(ctx);
      // Runs before the status is looked at, so input from the command's last call is still
      // processed before returning.
      Frame();
      if (s == script::Status::Done) return {};
      if (s == script::Status::Failed) return ctx.failure;
    }
    return "did not finish";
  }

  SceneNode* canvas = nullptr;
  ui::GazePanel panel;
};

TEST_F(GazeOnPanel, GazeThroughThePanelCentreIsTheCanvasCentre) {
  const auto at = ui::GazePanelPoint();
  ASSERT_TRUE(at.has_value());
  EXPECT_LT(glm::distance(*at, glm::vec2(640, 360)), 0.01f);
  {
    // The inner block ends the scope before the screen width is checked below.
    const ui::PanelScreenScope screen;
    EXPECT_EQ(ui::ClickTargetAt(engine, *at), scene.FindByPath("Canvas/Centre"));
  }
  EXPECT_EQ(Screen::State().width, 800) << "the panel's layout size is only lent to the hit test";
}

TEST_F(GazeOnPanel, TriggerAndGazeClickPressWhatTheGazeRestsOn) {
  PullTrigger();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Centre"}));
  // (-400, 200) canvas units from the centre of a 1280 x 720 layout.
  LookAt({240, 560});
  EXPECT_EQ(RunLine("gaze-click"), "");
  PullTrigger();
  // The first Left comes from the script command, the second from the trigger.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Centre", "Left", "Left"}));
}

TEST_F(GazeOnPanel, GazeOffTheControlsOrThePanelClicksNothing) {
  // On the panel, but 460 right of and 260 below its centre, away from both buttons.
  LookAt({1100, 100});
  PullTrigger();
  EXPECT_EQ(RunLine("gaze-click"), "nothing under the gaze takes pointer hits");
  // A yaw of 90 looks along +x, parallel to the panel, so the gaze has no point on it.
  viewer::Viewer::Shared().SetHeadOrientation(90, 0);
  EXPECT_FALSE(ui::GazePanelPoint().has_value());
  PullTrigger();
  EXPECT_TRUE(clicks.empty());
  // The mouse's own position does not matter while the gaze points.
  ClickAt({400, 300});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(GazeOnPanel, ScriptedClicksPressTheControlWhereItLiesOnThePanel) {
  // With the gaze off the panel, the clicks can only come from the point the script sets.
  viewer::Viewer::Shared().SetHeadOrientation(90, 0);
  EXPECT_EQ(RunLine("click Canvas/Left"), "");
  EXPECT_EQ(RunLine("click-text Centre"), "");
  EXPECT_EQ(clicks, (std::vector<std::string>{"Left", "Centre"}));
  EXPECT_FALSE(ui::ScriptedPanelPoint().has_value()) << "the gaze points again after the click";
  PullTrigger();
  // The count stays at two because the trigger follows the gaze again, which is still off the
  // panel.
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(GazeOnPanel, WithoutTheGazePointerTheMouseIsThePointerAgain) {
  ui::SetGazePointer(std::nullopt);
  PullTrigger();
  EXPECT_TRUE(clicks.empty()) << "the trigger presses only in the gaze schemes";
  ClickAt({400, 300});
  // (400, 300) is the middle of the 800 x 600 screen, where the centred button lies once the
  // canvas is laid out for the screen again.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Centre"}));
}

}  // namespace
}  // namespace solvane::test
