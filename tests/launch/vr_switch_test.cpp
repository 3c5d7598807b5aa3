/*
 * Checks how VR displays are switched on and off, and how XR loaders are brought up and torn down
 * over several frames. VRManager combines its scene flag with the stored VRMode on its first step,
 * then keeps watching the displays on later ones. RuntimeXRLoaderManager drives a chosen loader
 * through initialise, start and stop. Loaders, displays and device settings live in process-wide
 * XR state, so the fixture resets it around each test, and the tests of the switch bring the
 * device up before the first step.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/xr/device_settings.h"
#include "platform/xr/xr.h"
#include "vr/runtime_xr_loader_manager.h"
#include "vr/vr_manager.h"

namespace solvane::test {
namespace {

class VrSwitch : public ::testing::Test {
 protected:
  // The reset comes before the systems are installed, so the engine starts from clean XR state
  // whatever ran earlier in the process.
  VrSwitch() {
    Log::SetStderrEnabled(false);
    xr::Reset();
    xr::InstallSystems(engine);
  }
  ~VrSwitch() override {
    xr::Reset();
    Log::SetStderrEnabled(true);
  }
  xr::LoaderManager& loaders() { return xr::GeneralSettings::Instance().Manager(); }
  // The Cardboard loader brought up, as the front end does at start-up, with its displays stopped.
  void DeviceUp() {
    ASSERT_TRUE(loaders().loaders().front()->Initialize());
    // Displays are left stopped so that a running one seen later was started by the code under
    // test or by the test itself.
    for (auto& d : xr::GetDisplaySubsystems()) d->Stop();
  }
  bool Running() {
    auto displays = xr::GetDisplaySubsystems();
    // all_of is true for an empty range, so without this check having no displays at all would
    // count as running.
    return !displays.empty() &&
           std::all_of(displays.begin(), displays.end(), [](auto& d) { return d->running(); });
  }
  // The fields are set before the next engine step, which is when the switch first acts on them.
  // `vr` is kept as well, so tests can go on using the component.
  VRManager* MakeSwitch(bool on, bool ignorePrefs) {
    vr = engine.CreateNode("StartSceneManager")->AddComponent<VRManager>();
    vr->on = on;
    vr->IgnoreSavedPrefs = ignorePrefs;
    return vr;
  }

  Engine engine;
  Prefs& prefs = *engine.prefs();
  LogCapture log;
  VRManager* vr = nullptr;
};

TEST_F(VrSwitch, StoredSettingCanOnlyTurnVrOff) {
  struct Case {
    const char* what;
    int vrMode;
    bool on;
    bool ignorePrefs;
    bool warning;
    bool running;
  };
  // VR runs only when the scene flag is on and VRMode is exactly 1, or prefs are ignored. VRMode 2
  // therefore turns it off just as 0 does. With the scene flag already off nothing is overruled,
  // so no warning appears.
  for (const Case& c :
       {Case{"VRMode 0", 0, true, false, true, false}, Case{"VRMode 2", 2, true, false, true, false},
        Case{"VRMode 1, scene off", 1, false, false, false, false},
        Case{"VRMode 1, scene on", 1, true, false, false, true},
        Case{"prefs ignored", 0, true, true, false, true}}) {
    SCOPED_TRACE(c.what);
    xr::Reset();
    DeviceUp();
    prefs.SetInt("VRMode", c.vrMode);
    MakeSwitch(c.on, c.ignorePrefs);
    // An earlier case's "Start VR" or "Stop VR" would otherwise satisfy the log check below.
    log.Clear();
    engine.Step(0.02f);
    EXPECT_EQ(Running(), c.running);
    // The switch clears its own flag when the stored setting overrules it: for "VRMode 0", `on`
    // goes from true to false.
    EXPECT_EQ(vr->on, c.on && !c.warning);
    EXPECT_EQ(log.Contains(LogLevel::Info, c.running ? "Start VR" : "Stop VR"), true);
    SceneNode* canvas = engine.Find("WarningCanvas");
    ASSERT_EQ(canvas != nullptr, c.warning);
    if (c.warning) {
      EXPECT_EQ(canvas->GetComponent<ui::Canvas>()->renderMode, ui::RenderMode::ScreenSpaceOverlay);
      EXPECT_NE(canvas->GetComponent<ui::CanvasScaler>(), nullptr);
      EXPECT_NE(canvas->GetComponent<ui::GraphicRaycaster>(), nullptr);
      SceneNode* textNode = canvas->FindChild("WarningText");
      ASSERT_NE(textNode, nullptr);
      // Under the hub's top bar, scaled as the hub is (the start scene's own
      // test checks it against every control of the hub).
      auto* rect = textNode->GetComponent<ui::RectTransform>();
      EXPECT_EQ(rect->anchorMin, glm::vec2(0.5f, 1));
      EXPECT_EQ(rect->anchorMax, glm::vec2(0.5f, 1));
      EXPECT_EQ(rect->anchoredPosition, glm::vec2(0, -90));
      EXPECT_EQ(canvas->GetComponent<ui::CanvasScaler>()->uiScaleMode, ui::ScaleMode::ScaleWithScreenSize);
      const ui::Text* text = vr->warningText.Get();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text, "VR Mode turned off in preferences");
      EXPECT_EQ(text->font, "Arial.ttf");
      EXPECT_EQ(text->fontSize, 24);
      EXPECT_EQ(text->color, Color::Red());
      EXPECT_EQ(text->alignment, ui::TextAnchor::MiddleCenter);
      EXPECT_FALSE(text->raycastTarget) << "a warning takes no taps";
      // The canvas is a node apart from the switch's. Left in place, the one from "VRMode 2" would
      // be found by the next case, which expects none.
      engine.Destroy(*canvas);
    }
    engine.Destroy(vr->node());
    engine.Step(0.02f);
  }
}

TEST_F(VrSwitch, AutostopWritesItsLinesOnceEachTimeTheStateChanges) {
  DeviceUp();
  prefs.SetInt("VRMode", 0);  // flat mode, as a player sets it
  MakeSwitch(true, false);
  // Each autostop writes both lines, while the stop at start writes only "Stop VR", so the second
  // count stays one ahead: {1, 2}, {2, 3}, {3, 4}. The capital S keeps "Autostop VR" from being
  // counted as "Stop VR".
  const auto lines = [&] { return std::pair{log.Count("Autostop VR"), log.Count("Stop VR")}; };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.02f);
  };
  // Far more frames than one autostop needs, so a line repeated on each frame would show up in the
  // counts.
  frames(120);
  EXPECT_EQ(lines(), (std::pair<size_t, size_t>{1, 2})) << "the start's stop, then one autostop";
  EXPECT_FALSE(Running());

  // A display started behind the switch's back is stopped again, once.
  for (auto& d : xr::GetDisplaySubsystems()) d->Start();
  frames(60);
  EXPECT_EQ(lines(), (std::pair<size_t, size_t>{2, 3}));
  EXPECT_FALSE(Running());

  // Device unloaded and loaded again: a new spell, a new autostop.
  xr::DeviceSettings::Shared().LoadDeviceByName("");
  frames(5);
  xr::DeviceSettings::Shared().LoadDeviceByName("cardboard");
  frames(60);
  EXPECT_EQ(lines(), (std::pair<size_t, size_t>{3, 4}));

  // A switch frozen by the launch leaves a running display alone, silently.
  vr->enabled = false;
  for (auto& d : xr::GetDisplaySubsystems()) d->Start();
  frames(60);
  EXPECT_EQ(lines(), (std::pair<size_t, size_t>{3, 4}));
  EXPECT_TRUE(Running());
}

TEST_F(VrSwitch, ClearedEnabledFreezesTheDisplaysButNotTheFrameStep) {
  DeviceUp();
  prefs.SetInt("VRMode", 1);
  MakeSwitch(true, false);
  engine.Step(0.02f);
  ASSERT_TRUE(Running());

  // Clearing this field blocks DisableVR and EnableVR from touching the displays, but the
  // component is still stepped.
  vr->enabled = false;
  log.Clear();
  vr->DisableVR();
  EXPECT_TRUE(Running());
  // Turning `on` off after the freeze makes the frame step log an autostop, yet the display goes
  // on running because the stop itself is blocked.
  vr->on = false;
  engine.Step(0.02f);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Autostop VR"));
  EXPECT_FALSE(log.Contains("Stop VR\n"));
  EXPECT_TRUE(Running());
  // Stopped by hand so that EnableVR would have something to start; being frozen, it neither
  // starts a display nor logs a line.
  for (auto& d : xr::GetDisplaySubsystems()) d->Stop();
  vr->EnableVR();
  EXPECT_FALSE(Running());
  EXPECT_FALSE(log.Contains(LogLevel::Info, "Start VR"));
}

TEST_F(VrSwitch, DisablingTheComponentAsTheLaunchDoesAlsoFreezesIt) {
  DeviceUp();
  prefs.SetInt("VRMode", 1);
  MakeSwitch(true, false);
  engine.Step(0.02f);
  // The call goes through a Component pointer, as code that knows only the base type would make
  // it, and VRManager's own `enabled` has to follow. Otherwise DisableVR below would still stop
  // the displays.
  static_cast<Component*>(vr)->SetEnabled(false);
  EXPECT_FALSE(vr->enabled);
  vr->DisableVR();
  EXPECT_TRUE(Running());
  static_cast<Component*>(vr)->SetEnabled(true);
  EXPECT_TRUE(vr->enabled);
}

// Adds a second loader and a RuntimeXRLoaderManager to the base fixture, so that tests can tell
// which loader an index picked.
class XrLoaders : public VrSwitch {
 protected:
  XrLoaders() {
    second = std::make_shared<xr::Loader>("Second", "second", std::vector<std::string>{"second-display"});
    loaders().loaders().push_back(second);
    first = loaders().loaders().front();
    runtime = engine.CreateNode("XR")->AddComponent<RuntimeXRLoaderManager>();
    // One step lets the new component start before a test calls it. Clearing the log afterwards
    // allows tests to compare whole lists of lines.
    engine.Step(0.02f);
    log.Clear();
  }
  std::shared_ptr<xr::Loader> first, second;
  RuntimeXRLoaderManager* runtime = nullptr;
};

// Initialising happens inside StartXR, but starting waits for the next step, so callers must not
// expect a started loader on return.
TEST_F(XrLoaders, StartInitialisesThenStartsTheLoaderAFrameLater) {
  runtime->StartXR(0);
  EXPECT_TRUE(first->initialized());
  EXPECT_FALSE(first->started());
  engine.Step(0.02f);
  EXPECT_TRUE(first->started());
  EXPECT_EQ(log.Texts(LogLevel::Info), (std::vector<std::string>{"Init XR loader", "Start XR loader"}));

  runtime->StopXR();
  EXPECT_FALSE(first->initialized());
  EXPECT_EQ(runtime->selectedLoader(), nullptr);
  const auto lines = log.Texts(LogLevel::Info);
  // The lines from the start are still in the log, so only the last two are compared.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Stopping XR Loader...", "XR Loader stopped completely."}));
}

TEST_F(XrLoaders, AFailedLoaderStaysSelectedSoTheNextStartRetriesIt) {
  first->failInitialize = true;
  runtime->StartXR(0);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Error initializing selected loader."});
  first->failInitialize = false;
  // Index 1 is passed over because the failed loader is still selected: the retry initialises
  // `first` and leaves `second` untouched.
  runtime->StartXR(1);
  EXPECT_EQ(runtime->selectedLoader(), first);
  EXPECT_TRUE(first->initialized());
  EXPECT_FALSE(second->initialized());
}

TEST_F(XrLoaders, StartFailureDeinitialisesAFrameLater) {
  first->failStart = true;
  runtime->StartXR(0);
  engine.Step(0.02f);
  EXPECT_TRUE(first->initialized());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  // The failed start happens on the first step without any report; the error and the
  // deinitialising come on this one. The loader stays selected, as after a failed initialise.
  engine.Step(0.02f);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Error starting selected loader."});
  EXPECT_FALSE(first->initialized());
  EXPECT_EQ(runtime->selectedLoader(), first);
}

TEST_F(XrLoaders, IndexOutsideTheListSelectsNothing) {
  runtime->StartXR(5);
  EXPECT_EQ(runtime->selectedLoader(), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  // Stopping with nothing selected is allowed and still logs its closing line.
  runtime->StopXR();
  EXPECT_TRUE(log.Contains("XR Loader stopped completely."));
}

TEST_F(VrSwitch, ManagerUnloadsTheDeviceThenTurnsXrRenderingOff) {
  DeviceUp();
  engine.CreateNode("Manager")->AddComponent<Manager>();
  // Checking after three steps leaves open on which frame each part of the work is done.
  for (int i = 0; i < 3; ++i) engine.Step(0.02f);
  EXPECT_EQ(xr::DeviceSettings::Shared().loadedDeviceName(), "");
  EXPECT_FALSE(xr::DeviceSettings::Shared().enabled());
}

}  // namespace
}  // namespace solvane::test
