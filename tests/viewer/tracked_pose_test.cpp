// The tracked-pose step: the head turns the main camera before any behaviour
// of the frame reads it, the desktop look has its pitch the right way up, and
// each new scene's camera starts straight ahead.

#include "platform/viewer/tracked_pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"
#include "script/run_line.h"

namespace solvane::viewer {
namespace {

// One step's length; the expected stick turns below are speed times this.
constexpr float kPoseFrame = 1.0f / 60.0f;

// Notes where the camera looked when its each-frame hook ran.
class GazeReader : public Behaviour {
  SOLVANE_COMPONENT(GazeReader, Behaviour)

 public:
  glm::vec3 seen{0};
  // Needs a main camera in the scene whenever a frame runs, as the result is used directly.
  void Update() override { seen = Camera::main()->transform().forward(); }
};

// Zero is straight along +z and positive turns towards +x.
float YawOf(const glm::vec3& f) { return glm::degrees(std::atan2(f.x, f.z)); }
// Positive is up, the reverse of the Euler pitch, where -20 looks up. The clamp keeps a forward
// vector slightly longer than 1 from turning asin into NaN.
float ElevationOf(const glm::vec3& f) { return glm::degrees(std::asin(glm::clamp(f.y, -1.0f, 1.0f))); }

class TrackedPoseTest : public ::testing::Test {
 protected:
  // Viewer, input and XR state is shared by the whole process, so it is cleared both before and
  // after each test; the systems are installed on the new engine after the reset.
  void SetUp() override {
    Viewer::Shared().Reset();
    input::Input::Reset();
    xr::Reset();
    input::Input::Bind(engine);
    xr::InstallSystems(engine);
    InstallSystems(engine);
  }
  void TearDown() override {
    xr::Reset();
    input::Input::Reset();
    Viewer::Shared().Reset();
  }
  Camera* MakeCamera(Scene& scene, glm::vec3 euler = glm::vec3(0)) {
    SceneNode* n = engine.CreateNode("Main Camera", &scene);
    // The tag is what lets Camera::main() find this camera.
    n->SetTag("MainCamera");
    n->transform().SetLocalEulerAngles(euler);
    return n->AddComponent<Camera>();
  }
  static glm::vec3 Forward(const Camera& c) { return c.transform().forward(); }

  Engine engine;
};

TEST_F(TrackedPoseTest, TheHeadTurnsTheMainCameraBeforeTheEachFrameHooks) {
  Scene& scene = engine.CreateScene("Main", 0);
  Camera* cam = MakeCamera(scene, {6, 0, 0});  // the scene's own tilt stays under the head
  auto* reader = engine.CreateNode("Reader", &scene)->AddComponent<GazeReader>();
  // On the desktop a new scene sets the head straight ahead, so that first frame has to pass
  // before the head is turned.
  engine.Step(kPoseFrame);

  EXPECT_EQ(test::RunScriptLine(engine, "head 30 -20"), "");
  engine.Step(kPoseFrame);
  // The camera's own tilt stands on the left, so the head's turn happens inside the tilted frame.
  const glm::quat expected = EulerToQuat({6, 0, 0}) * EulerToQuat({-20, 30, 0});
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(glm::abs(glm::dot(cam->transform().localRotation(), expected)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(reader->seen - Forward(*cam)), 0, 1e-5f) << "the hook saw this frame's head";
  EXPECT_NEAR(glm::length(reader->seen - expected * glm::vec3(0, 0, 1)), 0, 1e-5f);

  // Recentring makes the present direction forward; the pitch stays.
  Viewer::Shared().Recenter();
  engine.Step(kPoseFrame);
  EXPECT_NEAR(YawOf(Forward(*cam)), 0, 1e-3f);
  // The head looks 20 up and the scene's tilt is 6 down, which leaves 14.
  EXPECT_NEAR(ElevationOf(Forward(*cam)), 20 - 6, 1e-2f);

  // Code that aims the camera sets its own rotation; the head goes on top of it.
  Viewer::Shared().ResetHead();
  engine.Step(kPoseFrame);
  cam->transform().SetLocalEulerAngles({0, 90, 0});
  Viewer::Shared().SetHeadOrientation(10, 0);
  engine.Step(kPoseFrame);
  // The 90 degrees set by code plus the head's 10.
  EXPECT_NEAR(YawOf(Forward(*cam)), 100, 1e-2f);

  // A camera that aims itself is left alone.
  cam->followHead = false;
  cam->transform().SetLocalEulerAngles({0, 0, 0});
  // The head is still turned by 10, so a yaw of 0 shows that it was not applied.
  engine.Step(kPoseFrame);
  EXPECT_NEAR(YawOf(Forward(*cam)), 0, 1e-3f);
}

TEST_F(TrackedPoseTest, MouseDragAndRightStickLookTheRightWayAndThePitchIsClamped) {
  Scene& scene = engine.CreateScene("Main", 0);
  Camera* cam = MakeCamera(scene);
  // Gets the new scene's own head reset out of the way before the cases start.
  engine.Step(kPoseFrame);

  struct Case {
    const char* what;
    bool rightButton;
    glm::vec2 mouse;
    glm::vec2 stick;
    float yaw, elevation;  // expected, degrees; elevation > 0 looks up
  };
  const Case cases[] = {
      {"mouse up looks up", true, {0, 50}, {0, 0}, 0, 50 * TrackedPose::kMouseDegreesPerPixel},
      {"mouse right turns right", true, {50, 0}, {0, 0}, 50 * TrackedPose::kMouseDegreesPerPixel, 0},
      {"no drag without the right button", false, {50, 50}, {0, 0}, 0, 0},
      {"stick up looks up", false, {0, 0}, {0, 1}, 0, TrackedPose::kStickDegreesPerSecond * kPoseFrame},
      {"stick right turns right", false, {0, 0}, {1, 0}, TrackedPose::kStickDegreesPerSecond * kPoseFrame, 0},
      {"inside the dead zone nothing", false, {0, 0}, {0.1f, 0.1f}, 0, 0},
      {"pitch held at the limit", true, {0, 5000}, {0, 0}, 0, TrackedPose::kPitchLimit},
      {"and downwards too", true, {0, -5000}, {0, 0}, 0, -TrackedPose::kPitchLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Turns add up from frame to frame, so each case must start from a straight head.
    Viewer::Shared().ResetHead();
    input::FeedMouseButton(1, c.rightButton);
    input::FeedMouseDelta(c.mouse);
    input::FeedGamepadStick(1, c.stick);
    engine.Step(kPoseFrame);
    // Button and stick hold their state until fed again, so they are let go for the next case.
    input::FeedMouseButton(1, false);
    input::FeedGamepadStick(1, {0, 0});
    EXPECT_NEAR(YawOf(Forward(*cam)), c.yaw, 1e-2f);
    EXPECT_NEAR(ElevationOf(Forward(*cam)), c.elevation, 1e-2f);
  }
}

TEST_F(TrackedPoseTest, EachSceneStartsStraightAheadOnTheDesktopButNotInTheViewer) {
  Log::SetStderrEnabled(false);
  // Flat comes first, because the displays started for the stereo round stay on.
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "flat");
    if (stereo) {
      ASSERT_TRUE(xr::GeneralSettings::Instance().Manager().loaders().front()->Initialize());
      for (auto& display : xr::GetDisplaySubsystems()) display->Start();
    }
    ASSERT_EQ(xr::StereoActive(), stereo);
    Scene& first = engine.CreateScene("First");
    MakeCamera(first);
    // The head is turned while the first scene is up, to see whether the turn carries over into
    // the second.
    Viewer::Shared().SetHeadOrientation(40, 15);
    engine.Step(kPoseFrame);
    engine.UnloadScene(first);
    Scene& second = engine.CreateScene("Second");
    Camera* cam = MakeCamera(second);
    engine.Step(kPoseFrame);
    // In stereo the real head is still turned, so 40 must survive the scene change; on the desktop
    // the view goes back to 0.
    EXPECT_NEAR(YawOf(Forward(*cam)), stereo ? 40 : 0, 1e-2f);
    // A pitch of 15 looks down, so the elevation is -15.
    EXPECT_NEAR(ElevationOf(Forward(*cam)), stereo ? -15 : 0, 1e-2f);
    engine.UnloadScene(second);
  }
  Log::SetStderrEnabled(true);
}

}  // namespace

// Empty, since the reader has no fields or methods to be reached by name.
SOLVANE_REGISTER(GazeReader) {}

}  // namespace solvane::viewer
