// The viewer's buttons in the hub and in the places: what close, gear and the
// trigger do, and the set-up that the hub starts on a device without a viewer
// profile.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/os/application.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/viewer/viewer.h"
#include "prefs/temp_dir.h"
#include "vr/cardboard_manager.h"

namespace solvane::test {
namespace {

// Hold times in these tests are counted in frames of this length, so 40 frames are about 0.67 s.
constexpr float kViewerFrame = 1.0f / 60;

// The scenes are real files in a temporary folder, so closing a place goes through an actual scene
// load. Members are destroyed in reverse order, which keeps the folder until the engine and the
// scene manager are gone.
class ViewerButtons : public ::testing::Test {
 protected:
  ViewerButtons() {
    Log::SetStderrEnabled(false);
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["Start", "Place"]})";
    std::ofstream(dir / "scenes" / "Start.json") << R"({"nodes": [{"name": "Hub"}]})";
    std::ofstream(dir / "scenes" / "Place.json") << R"({"nodes": [{"name": "Lake"}]})";
    viewer.SetProfilePath(dir / "viewer_profile.json");
    scenes = std::make_unique<SceneManager>(engine, dir.path().string());
    // Tests begin in a place, not in the hub. The check is an EXPECT because a fatal ASSERT
    // returns from the function and cannot be used in a constructor.
    EXPECT_NE(scenes->LoadSceneNow("Place"), nullptr);
  }
  ~ViewerButtons() override {
    // The engine is shut down while the viewer and the scene manager still exist, since both are
    // destroyed after this body.
    engine.Shutdown();
    Log::SetStderrEnabled(true);
  }

  // One frame: the viewer's update, then the behaviour's poll, as the engine orders them.
  void Frame(ViewerClose close) {
    viewer.BeginFrame(kViewerFrame);
    PollViewerButtons(viewer, close);
    engine.Step(kViewerFrame);
  }
  std::string ActiveScene() const {
    Scene* scene = scenes->GetActiveScene();
    return scene ? scene->name() : "(none)";
  }

  testing::TempDir dir;
  Engine engine;
  std::unique_ptr<SceneManager> scenes;
  viewer::Viewer viewer;
};

TEST_F(ViewerButtons, CloseReturnsToTheHubFromAPlaceAndQuitsFromTheHub) {
  Frame(ViewerClose::ReturnToHub);
  EXPECT_EQ(ActiveScene(), "Place") << "no press, nothing";
  viewer.PressClose();
  Frame(ViewerClose::ReturnToHub);
  ASSERT_FALSE(engine.quitRequested());
  EXPECT_EQ(ActiveScene(), "Start");
  EXPECT_NE(engine.Find("Hub"), nullptr);

  // The mode is now Quit and no new press was made, so this frame also proves that the earlier
  // press was used up by the return to the hub.
  Frame(ViewerClose::Quit);
  EXPECT_FALSE(engine.quitRequested()) << "no press, nothing";
  viewer.PressClose();
  Frame(ViewerClose::Quit);
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ViewerButtons, TheGearStartsTheSetUpAndItsProfileIsAppliedWhenChosen) {
  Frame(ViewerClose::ReturnToHub);
  EXPECT_FALSE(viewer.scanning());
  viewer.PressGear();
  Frame(ViewerClose::ReturnToHub);
  ASSERT_TRUE(viewer.scanning());
  // The last profile is taken, and its index is passed to FinishScan below. It has to differ from
  // the one in use, or the check before the next frame could not tell saved from applied.
  const viewer::ViewerProfile chosen = viewer::BuiltInProfiles().back();
  ASSERT_TRUE(viewer.FinishScan(viewer::BuiltInProfiles().size() - 1));
  EXPECT_NE(viewer.deviceParams(), chosen) << "saved, not yet applied";
  // The poll in this frame picks up the saved profile and clears the flag for new parameters.
  Frame(ViewerClose::ReturnToHub);
  EXPECT_EQ(viewer.deviceParams(), chosen);
  EXPECT_FALSE(viewer.HasNewDeviceParams());
  EXPECT_EQ(ActiveScene(), "Place") << "the gear does not leave";
}

TEST_F(ViewerButtons, OnlyAHeldTriggerRecentres) {
  // A yaw away from zero makes recentring visible. The trigger is first down for a single frame,
  // which must leave the 40 degrees alone, then held for 40 frames, which must bring the yaw to 0.
  viewer.SetHeadOrientation(40, 0);
  viewer.SetTriggerDown(true);
  Frame(ViewerClose::ReturnToHub);
  viewer.SetTriggerDown(false);
  Frame(ViewerClose::ReturnToHub);
  EXPECT_FLOAT_EQ(viewer.headYaw(), 40) << "a tap";
  viewer.SetTriggerDown(true);
  for (int i = 0; i < 40; ++i) Frame(ViewerClose::ReturnToHub);
  EXPECT_NEAR(viewer.headYaw(), 0, 1e-4) << "a long press";
}

TEST_F(ViewerButtons, TheHubStartsTheSetUpOnADeviceWithoutAProfileAndAPlaceDoesNot) {
  struct Case {
    bool scanWhenUnset;
    bool profileSaved;
    bool scans;
  };
  // The set-up starts only when it is asked for and no profile is saved. The other two cases each
  // take away one of these conditions.
  for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.scanWhenUnset << c.profileSaved);
    viewer.Reset();
    // Each case gets its own folder, so the profile saved by one case cannot be found by another.
    testing::TempDir profiles;
    viewer.SetProfilePath(profiles / "viewer_profile.json");
    if (c.profileSaved) {
      // A finished scan is what saves a profile, so the case goes through one. It is over before
      // StartViewerButtons, and a scan seen afterwards was started by that call.
      viewer.ScanDeviceParams();
      ASSERT_TRUE(viewer.FinishScan(0));
    }
    // Both values are set to something other than what is expected, in every case, so the checks
    // below prove that the call itself changes them, whether or not it starts a scan.
    os::SetSleepTimeout(os::kSystemSetting);
    os::SetBrightness(0.3f);
    StartViewerButtons(viewer, c.scanWhenUnset);
    EXPECT_EQ(viewer.scanning(), c.scans);
    EXPECT_EQ(os::sleepTimeout(), os::kNeverSleep);
    EXPECT_FLOAT_EQ(os::brightness(), 1);
  }
}

}  // namespace
}  // namespace solvane::test
