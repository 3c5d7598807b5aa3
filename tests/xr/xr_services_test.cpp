/*
 * Runs XR loaders, their manager and the device settings on a real engine and checks what each
 * call leaves visible in the display list, the loaded device name and StereoActive. Those objects
 * are reached through static accessors and so outlive a test, which is why the fixture resets them
 * on both sides of each one. Direct calls to a loader or to the manager's synchronous methods show
 * their result at once, while device loads and the manager's routine need engine.Step to finish.
 * Failures are provoked by setting failInitialize or failStart on a loader.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/xr/xr.h"

namespace solvane::xr {
namespace {

class XrServices : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    InstallSystems(engine);
  }
  void TearDown() override { Reset(); }

  LoaderManager& manager() { return GeneralSettings::Instance().Manager(); }
  // Appends, so the loader that Reset leaves in the list stays at the front and is tried first.
  // The returned pointer shares ownership with the list, which lets a test change the failure
  // flags later.
  std::shared_ptr<Loader> AddLoader(const std::string& name, const std::string& device) {
    auto loader = std::make_shared<Loader>(name, device, std::vector<std::string>{name + "-display"});
    manager().loaders().push_back(loader);
    return loader;
  }

  // Members are destroyed after TearDown, so the engine is still alive while Reset runs.
  Engine engine;
  LogCapture log;
};

TEST_F(XrServices, LoaderLifecycleCreatesRunsAndDestroysItsDisplays) {
  auto loader = manager().loaders().front();
  EXPECT_TRUE(GetDisplaySubsystems().empty());
  EXPECT_EQ(DeviceSettings::Shared().loadedDeviceName(), "");

  ASSERT_TRUE(loader->Initialize());
  // These handles are kept past Deinitialize on purpose, to test stale ones at the end.
  auto displays = GetDisplaySubsystems();
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_FALSE(displays[0]->running());
  EXPECT_EQ(DeviceSettings::Shared().loadedDeviceName(), kCardboardDeviceName);

  ASSERT_TRUE(loader->Start());
  EXPECT_TRUE(displays[0]->running());
  EXPECT_TRUE(StereoActive());
  loader->Stop();
  EXPECT_FALSE(displays[0]->running());

  loader->Deinitialize();
  EXPECT_TRUE(GetDisplaySubsystems().empty());
  EXPECT_EQ(DeviceSettings::Shared().loadedDeviceName(), "");
  // A handle kept from before is safe and cannot bring a destroyed display back.
  displays[0]->Start();
  EXPECT_FALSE(displays[0]->valid());
  EXPECT_FALSE(displays[0]->running());
  EXPECT_FALSE(StereoActive());
}

TEST_F(XrServices, ConfiguredFailuresOfInitialiseAndStart) {
  auto loader = manager().loaders().front();
  loader->failInitialize = true;
  EXPECT_FALSE(loader->Initialize());
  EXPECT_FALSE(loader->initialized());
  EXPECT_TRUE(GetDisplaySubsystems().empty());
  EXPECT_FALSE(loader->Start()) << "a loader that is not initialised cannot start";

  loader->failInitialize = false;
  loader->failStart = true;
  // The earlier failure does not bar a second attempt on the same loader.
  ASSERT_TRUE(loader->Initialize());
  EXPECT_FALSE(loader->Start());
  EXPECT_FALSE(AnyDisplayRunning());
  // The displays exist but stay stopped until a start succeeds.
  EXPECT_EQ(GetDisplaySubsystems().size(), 1u);
  loader->failStart = false;
  // Start is retried without another Initialize: a failed start keeps the initialised state.
  EXPECT_TRUE(loader->Start());
  EXPECT_TRUE(AnyDisplayRunning());
}

TEST_F(XrServices, ManagerPicksTheFirstLoaderThatInitialises) {
  manager().loaders().front()->failInitialize = true;
  auto second = AddLoader("Second", "second");
  ASSERT_TRUE(manager().InitializeLoaderSync());
  EXPECT_EQ(manager().activeLoader(), second.get());
  manager().StartSubsystems();
  EXPECT_TRUE(second->started());
  manager().StopSubsystems();
  EXPECT_FALSE(AnyDisplayRunning());
  manager().DeinitializeLoader();
  EXPECT_EQ(manager().activeLoader(), nullptr);
  EXPECT_FALSE(second->initialized());

  // The front loader's failInitialize is still set from the top of the test, so now both loaders
  // fail and the manager runs out of candidates.
  second->failInitialize = true;
  EXPECT_FALSE(manager().InitializeLoaderSync());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No XR loader could be initialised"));
}

TEST_F(XrServices, ManagerStartFailureLeavesTheLoaderInitialisedButStopped) {
  manager().loaders().front()->failStart = true;
  ASSERT_TRUE(manager().InitializeLoaderSync());
  manager().StartSubsystems();
  EXPECT_FALSE(AnyDisplayRunning());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not start its subsystems"));
  // A non-null activeLoader means initialised, not running; the failed start shows only in the log
  // and in the stopped displays.
  EXPECT_NE(manager().activeLoader(), nullptr);
}

// Empty because the test only needs a component on which StartRoutine can run the manager's
// routine.
class RoutineOwner : public Behaviour {};

TEST_F(XrServices, AsynchronousInitialiseTriesOneLoaderPerFrame) {
  manager().loaders().front()->failInitialize = true;
  auto second = AddLoader("Second", "second");
  Scene& scene = engine.CreateScene("Test", 0);
  auto* owner = engine.CreateNode("owner", &scene)->AddComponent<RoutineOwner>();
  // The first attempt happens inside StartRoutine, before any Step. That is why a single Step is
  // enough to reach the second loader.
  owner->StartRoutine(manager().InitializeLoader());
  EXPECT_EQ(manager().activeLoader(), nullptr) << "the first loader failed; the next one waits a frame";
  engine.Step(0.02f);
  EXPECT_EQ(manager().activeLoader(), second.get());
}

TEST_F(XrServices, DeviceLoadTakesEffectInALaterFrame) {
  DeviceSettings& device = DeviceSettings::Shared();
  engine.Step(0.02f);
  device.LoadDeviceByName(kCardboardDeviceName);
  EXPECT_EQ(device.loadedDeviceName(), "") << "not in the frame of the request";
  engine.Step(0.02f);
  EXPECT_EQ(device.loadedDeviceName(), kCardboardDeviceName);
  EXPECT_TRUE(StereoActive());

  device.LoadDeviceByName("");
  device.SetEnabled(false);
  // Leaving a device is a request as well: the old name stays until the next Step, even though
  // rendering was disabled in between.
  EXPECT_EQ(device.loadedDeviceName(), kCardboardDeviceName);
  engine.Step(0.02f);
  EXPECT_EQ(device.loadedDeviceName(), "");
  // SetEnabled(false) alone would make StereoActive false, so the empty display list is what shows
  // that the device was really unloaded.
  EXPECT_TRUE(GetDisplaySubsystems().empty());
  EXPECT_FALSE(StereoActive());
}

TEST_F(XrServices, LoadRequestedDuringAFrameWaitsForTheNextOne) {
  // Asked for from inside the frame's input stage, after the XR system ran.
  engine.AddSystem(Stage::Input, "late request", [] {
    // The frame check limits this to one request. The first Step runs as frame 1 and leaves the
    // load pending; the second applies it without asking again.
    if (Time().frameCount == 1) DeviceSettings::Shared().LoadDeviceByName(kCardboardDeviceName);
  });
  engine.Step(0.02f);
  EXPECT_TRUE(DeviceSettings::Shared().loadPending());
  EXPECT_EQ(DeviceSettings::Shared().loadedDeviceName(), "");
  engine.Step(0.02f);
  EXPECT_EQ(DeviceSettings::Shared().loadedDeviceName(), kCardboardDeviceName);
}

TEST_F(XrServices, LoadingADeviceReplacesTheOtherAndUnknownNamesAreRefused) {
  auto second = AddLoader("Second", "second");
  DeviceSettings& device = DeviceSettings::Shared();
  device.LoadDeviceByName(kCardboardDeviceName);
  engine.Step(0.02f);
  // Devices are requested by the loader's device string "second", not by its name "Second".
  device.LoadDeviceByName("second");
  engine.Step(0.02f);
  EXPECT_EQ(device.loadedDeviceName(), "second");
  EXPECT_FALSE(manager().loaders().front()->initialized());
  // The manager's active loader follows the device switch, so both views of the current loader
  // agree.
  EXPECT_EQ(manager().activeLoader(), second.get());

  device.LoadDeviceByName("oculus");
  engine.Step(0.02f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "XR device 'oculus' is not available"));
  // A refused name leaves the current device loaded instead of unloading it first.
  EXPECT_EQ(device.loadedDeviceName(), "second");
}

TEST_F(XrServices, StartupInitialisesAndStartsOnlyWhenConfigured) {
  GeneralSettings::Instance().initManagerOnStart = false;
  InitializeOnStartup();
  EXPECT_FALSE(AnyDisplayRunning());
  GeneralSettings::Instance().initManagerOnStart = true;
  InitializeOnStartup();
  EXPECT_TRUE(StereoActive());
  // Disabling rendering stops no display. StereoActive needs both a running display and the
  // enabled setting, so code that asks whether to draw in stereo can't rely on AnyDisplayRunning.
  DeviceSettings::Shared().SetEnabled(false);
  EXPECT_TRUE(AnyDisplayRunning());
  EXPECT_FALSE(StereoActive()) << "running displays draw flat while XR rendering is disabled";
}

}  // namespace
}  // namespace solvane::xr
