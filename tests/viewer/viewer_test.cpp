/*
 * Drives the shared viewer through engine frames and checks trigger holds, one-frame button
 * presses, the scan and storage of a device profile, head rotation, screen size and the
 * play-script commands. A test sets input on the Viewer, steps the Engine so that the frame takes
 * that input in, and then reads the state back. Since the Viewer outlives a test, the fixture
 * resets it before and after and points its profile at a temporary folder. A restart of the game
 * is imitated by Reset, then SetProfilePath on the same file.
 */
#include "platform/viewer/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "prefs/temp_dir.h"

namespace solvane::viewer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// gtest builds a new fixture object for each test, so the folder, engine and log start fresh,
// while the viewer behind Shared() does not and has to be reset by hand.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer().Reset();
    viewer().SetProfilePath(dir / "viewer_profile.json");
    InstallSystems(engine);
  }
  void TearDown() override { viewer().Reset(); }
  static Viewer& viewer() { return Viewer::Shared(); }

  // Frames (after the first) in which the trigger was reported held.
  std::vector<int> HeldFrames(int framesDown, int framesTotal) {
    // The trigger is set before each step and read after it, so an entry f tells what frame f
    // itself reported. With framesDown = 36 the trigger is down in frames 0 to 35 and up from 36
    // on; when framesDown equals framesTotal it is still down on return.
    std::vector<int> held;
    for (int f = 0; f < framesTotal; ++f) {
      viewer().SetTriggerDown(f < framesDown);
      engine.Step(kFrame);
      if (viewer().IsTriggerHeldPressed()) held.push_back(f);
    }
    return held;
  }

  // Declared first and so destroyed last: the folder outlives the engine and the log capture.
  testing::TempDir dir;
  Engine engine;
  LogCapture log;
};

// The calls share one viewer without a reset between them, so each count from zero depends on the
// trigger having come up at the end of the call before.
TEST_F(ViewerTest, TriggerCountsAsHeldOnlyAfterTheMinimumHoldTime) {
  EXPECT_TRUE(HeldFrames(1, 40).empty()) << "a tap";
  // Down in frames 0 to 29, and 29/60 is about 0.483 s, one frame short of the limit.
  EXPECT_TRUE(HeldFrames(30, 40).empty()) << "released just before 0.5 s";
  // Down from frame 0: frame 30 is 0.5 s into the hold; held in every frame
  // from then until the release after frame 35 (0.6 s).
  EXPECT_EQ(HeldFrames(36, 50), (std::vector<int>{30, 31, 32, 33, 34, 35}));
  // A second press starts counting from zero again.
  EXPECT_EQ(HeldFrames(31, 31), (std::vector<int>{30}));
}

// A press waits for the next step, shows as pressed for that frame, and is gone after the step
// that follows.
TEST_F(ViewerTest, ButtonsArePressedForExactlyTheNextFrame) {
  viewer().PressGear();
  EXPECT_FALSE(viewer().IsGearButtonPressed()) << "seen by the next frame's input stage";
  engine.Step(kFrame);
  EXPECT_TRUE(viewer().IsGearButtonPressed());
  EXPECT_FALSE(viewer().IsCloseButtonPressed());
  engine.Step(kFrame);
  EXPECT_FALSE(viewer().IsGearButtonPressed());

  // A viewer that counted presses would report the second one in the second step; a flag reports
  // one frame however often it was set.
  viewer().PressClose();
  viewer().PressClose();
  engine.Step(kFrame);
  EXPECT_TRUE(viewer().IsCloseButtonPressed());
  engine.Step(kFrame);
  EXPECT_FALSE(viewer().IsCloseButtonPressed()) << "two presses in one frame are one press";
}

// The order is scan, finish, reload: finishing stores the pick and raises the "new" flag, and the
// reload puts the pick in use and lowers the flag.
TEST_F(ViewerTest, ScanSavesAProfileThatReloadApplies) {
  EXPECT_FALSE(viewer().HasDeviceParams());
  viewer().ScanDeviceParams();
  EXPECT_TRUE(viewer().scanning());
  const ViewerProfile& chosen = BuiltInProfiles().at(1);
  ASSERT_TRUE(viewer().FinishScan(1));
  EXPECT_FALSE(viewer().scanning());
  EXPECT_TRUE(viewer().HasDeviceParams());
  EXPECT_TRUE(viewer().HasNewDeviceParams());
  EXPECT_NE(viewer().deviceParams(), chosen) << "not applied before the reload";

  viewer().ReloadDeviceParams();
  EXPECT_FALSE(viewer().HasNewDeviceParams());
  EXPECT_EQ(viewer().deviceParams(), chosen);
  // The exact list also shows that the save leaves no temporary file beside the profile.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"viewer_profile.json"}));

  // A later run finds the saved profile.
  viewer().Reset();
  // Nothing was picked since this reset, so the profile counts as present but not as new.
  viewer().SetProfilePath(dir / "viewer_profile.json");
  EXPECT_TRUE(viewer().HasDeviceParams());
  EXPECT_FALSE(viewer().HasNewDeviceParams());
}

TEST_F(ViewerTest, EveryStartAppliesTheSavedProfileAndOnlyAPickReplacesIt) {
  const ViewerProfile& chosen = BuiltInProfiles().at(2);
  // A scan that times out with no saved profile picks the first built-in one, so a choice equal to
  // it would hide a wrong overwrite.
  ASSERT_NE(chosen, BuiltInProfiles().front());
  viewer().ScanDeviceParams();
  ASSERT_TRUE(viewer().FinishScan(2));
  // There is no ReloadDeviceParams here: the single step has to load and apply the saved profile
  // by itself.
  auto restart = [&] {
    viewer().Reset();
    viewer().SetProfilePath(dir / "viewer_profile.json");
    engine.Step(kFrame);
  };
  // A restart, then a scan the player skips, then one nobody answers (headless).
  struct Case {
    const char* what;
    std::function<void()> scan;
  };
  // The three cases run in one folder, so the one pick made above has to survive all of them in
  // turn.
  for (const Case& c : {Case{"restart", [] {}},
                        Case{"skipped",
                             [] {
                               viewer().ScanDeviceParams();
                               viewer().CancelScan();
                             }},
                        Case{"timed out", [&] {
                               viewer().scanTimeout = 1;
                               viewer().ScanDeviceParams();
                               engine.Advance(1.2f, kFrame);
                             }}}) {
    SCOPED_TRACE(c.what);
    restart();
    EXPECT_EQ(viewer().deviceParams(), chosen) << "applied by the first frame";
    c.scan();
    EXPECT_FALSE(viewer().scanning());
    // With a profile already saved, even a timed-out scan offers nothing new, unlike the timeout
    // in the next test, which starts without one.
    EXPECT_FALSE(viewer().HasNewDeviceParams());
    // The second restart reads the file again, which catches a scan that left the params in memory
    // alone but changed the disk.
    restart();
    EXPECT_EQ(viewer().deviceParams(), chosen);
  }
}

// No profile is saved at first, so the timeout falls back to the first built-in one. The clock is
// at 0.9 s, then 1.1 s, on either side of the 1 s limit.
TEST_F(ViewerTest, ScanEndsByTimeOutCancelOrNotAtAll) {
  viewer().scanTimeout = 1;
  viewer().ScanDeviceParams();
  engine.Advance(0.9f, kFrame);
  EXPECT_TRUE(viewer().scanning());
  engine.Advance(0.2f, kFrame);
  EXPECT_FALSE(viewer().scanning());
  EXPECT_TRUE(viewer().HasNewDeviceParams());
  viewer().ReloadDeviceParams();
  EXPECT_EQ(viewer().deviceParams(), BuiltInProfiles().front());

  // Zero means no limit: 30 s in steps of 0.1 s leave the scan open until it is cancelled.
  viewer().scanTimeout = 0;
  viewer().ScanDeviceParams();
  engine.Advance(30, 0.1f);
  EXPECT_TRUE(viewer().scanning()) << "the window waits for the player";
  viewer().CancelScan();
  EXPECT_FALSE(viewer().HasNewDeviceParams());

  EXPECT_FALSE(viewer().FinishScan(0)) << "no scan under way";
  viewer().ScanDeviceParams();
  // An index equal to the size is one past the end. It is refused without closing the scan, so
  // another pick can follow.
  EXPECT_FALSE(viewer().FinishScan(BuiltInProfiles().size()));
  EXPECT_TRUE(viewer().scanning());
}

TEST_F(ViewerTest, DamagedProfileIsSetAsideAndReported) {
  nlohmann::json negative = ToJson(ViewerProfile{});
  negative["interLensDistance"] = -0.06;
  // Three kinds of damage: text that does not parse, valid JSON with just two fields, and a full
  // profile whose lens distance is negative.
  const std::string cases[] = {"{not json", R"({"vendor":"X","model":"Y"})", negative.dump()};
  for (const std::string& bytes : cases) {
    // The round before left its ".damaged" file, which would spoil the exact folder listing below.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    testing::WriteBytes(dir / "viewer_profile.json", bytes);
    viewer().SetProfilePath(dir / "viewer_profile.json");
    log.Clear();
    EXPECT_FALSE(viewer().HasDeviceParams()) << bytes;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged")) << bytes;
    // The damaged file is renamed, not deleted: the old name is gone and the bytes are kept as
    // they were.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"viewer_profile.json.damaged"})) << bytes;
    EXPECT_EQ(testing::ReadBytes(dir / "viewer_profile.json.damaged"), bytes);
  }
}

// What is not a file at the profile's name is set aside like damage, and a
// save never writes through a link planted at its temp file's name.
TEST_F(ViewerTest, AProfileThatIsNotAFileIsSetAsideAndASaveNeverFollowsALink) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a viewer that just opened
  // the path would hang here instead of failing.
  for (const bool fifo : {false, true}) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    if (fifo)
      ASSERT_EQ(::mkfifo((dir / "viewer_profile.json").c_str(), 0600), 0);
    else
      std::filesystem::create_directory(dir / "viewer_profile.json");
    viewer().SetProfilePath(dir / "viewer_profile.json");
    log.Clear();
    EXPECT_FALSE(viewer().HasDeviceParams());
    EXPECT_TRUE(log.Contains(LogLevel::Error, fifo ? "but a FIFO" : "but a folder"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"viewer_profile.json.damaged"}));
  }
  testing::WriteBytes(dir / "elsewhere", "not the game's");
  // The link sits where the save puts its temporary file. The target's unchanged text shows that
  // the link was not followed, and HasDeviceParams that the save still worked.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "viewer_profile.json.tmp");
  viewer().ScanDeviceParams();
  ASSERT_TRUE(viewer().FinishScan(0));
  EXPECT_EQ(testing::ReadBytes(dir / "elsewhere"), "not the game's");
  EXPECT_TRUE(viewer().HasDeviceParams());
}

TEST_F(ViewerTest, RecenterMakesTheCurrentHeadingForward) {
  viewer().SetHeadOrientation(100, 20);
  EXPECT_FLOAT_EQ(viewer().headYaw(), 100);
  viewer().Recenter();
  EXPECT_FLOAT_EQ(viewer().headYaw(), 0);
  EXPECT_FLOAT_EQ(viewer().headPitch(), 20) << "only the yaw is reset";
  // Turns add to the recentred angles: 0 - 110 gives yaw -110, while 20 + 200 = 220 stops at the
  // pitch limit of 90.
  viewer().RotateHead(-110, 200);
  EXPECT_FLOAT_EQ(viewer().headYaw(), -110);
  EXPECT_FLOAT_EQ(viewer().headPitch(), 90);

  viewer().SetHeadOrientation(90, 0);
  viewer().Recenter();
  // HeadRotation has to include the recentring: a head physically turned by 90 degrees looks along
  // +z again.
  const glm::vec3 forward = HeadRotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, 0, 1e-5);
  EXPECT_NEAR(forward.z, 1, 1e-5);
}

TEST_F(ViewerTest, ScreenParametersFollowTheScreenWhenUpdated) {
  // Screen state is global. EXPECT failures do not leave the test, so the restore at the end is
  // reached even when a check fails.
  const ScreenState saved = Screen::State();
  Screen::State().width = 2400;
  Screen::State().height = 1080;
  EXPECT_EQ(viewer().screenParams().width, 0);
  viewer().UpdateScreenParams();
  EXPECT_EQ(viewer().screenParams().width, 2400);
  EXPECT_EQ(viewer().screenParams().height, 1080);
  Screen::State() = saved;
}

// Runs a play-script line the way the runner does: once per frame until done.
script::Status RunLine(Engine& engine, const std::string& text, int maxFrames = 200) {
  // The text must split into at least one word, since the split result and its first word are used
  // unchecked.
  script::Line line{1, text, *script::SplitWords(text)};
  const script::CommandInfo* command = script::Find(line.words.front());
  if (!command) return script::Status::Failed;
  // One context serves all calls of the command, so calls and startedAt let it tell its first call
  // from later ones and measure time.
  script::Context ctx(engine, line);
  ctx.startedAt = engine.time().time;
  for (int f = 0; f < maxFrames; ++f) {
    ++ctx.calls;
    const script::Status s = command->run(ctx);
    // A finished command returns before another step, so callers step once more when its last
    // input has yet to reach a frame.
    if (s != script::Status::Pending) return s;
    engine.Step(kFrame);
  }
  return script::Status::Pending;
}

TEST_F(ViewerTest, ScriptCommandsDriveTheViewer) {
  bool heldSeen = false;
  // A hold can be over by the time RunLine returns, so a system in the render stage looks during
  // each frame and remembers it.
  engine.AddSystem(Stage::Render, "watch", [&] { heldSeen |= viewer().IsTriggerHeldPressed(); });
  EXPECT_EQ(RunLine(engine, "viewer-trigger-tap"), script::Status::Done);
  engine.Step(kFrame);
  EXPECT_FALSE(heldSeen);
  EXPECT_EQ(RunLine(engine, "viewer-trigger-hold"), script::Status::Done);
  EXPECT_TRUE(heldSeen);
  EXPECT_FALSE(viewer().triggerDown());

  EXPECT_EQ(RunLine(engine, "head 45 -10"), script::Status::Done);
  EXPECT_FLOAT_EQ(viewer().headYaw(), 45);
  EXPECT_FLOAT_EQ(viewer().headPitch(), -10);
  EXPECT_EQ(RunLine(engine, "head 45"), script::Status::Failed);

  EXPECT_EQ(RunLine(engine, "viewer-scan-finish"), script::Status::Failed) << "no scan";
  viewer().ScanDeviceParams();
  EXPECT_EQ(RunLine(engine, "viewer-scan-finish 2"), script::Status::Done);
  EXPECT_TRUE(viewer().HasNewDeviceParams());

  EXPECT_EQ(RunLine(engine, "viewer-close"), script::Status::Done);
  engine.Step(kFrame);
  EXPECT_TRUE(viewer().IsCloseButtonPressed());
}

}  // namespace
}  // namespace solvane::viewer
