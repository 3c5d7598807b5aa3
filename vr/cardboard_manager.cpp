#include "vr/cardboard_manager.h"

#include "platform/os/application.h"
#include "platform/scene/scene_manager.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"

namespace solvane {

SOLVANE_REGISTER(CardboardManager) {}
SOLVANE_REGISTER(CardbBoardManager) {}

void StartViewerButtons(viewer::Viewer& viewer, bool scanWhenUnset) {
  os::SetSleepTimeout(os::kNeverSleep);
  os::SetBrightness(1);
  if (scanWhenUnset && !viewer.HasDeviceParams()) viewer.ScanDeviceParams();
}

void PollViewerButtons(viewer::Viewer& viewer, ViewerClose close) {
  // Each test stands alone: a close in the same frame as a gear press or a
  // held trigger still lets those run; the scene change or the quit comes
  // after the frame.
  if (viewer.IsGearButtonPressed()) viewer.ScanDeviceParams();
  if (viewer.IsCloseButtonPressed()) {
    if (close == ViewerClose::ReturnToHub)
      SceneManager::Get().LoadScene("Start");
    else
      os::Quit();
  }
  if (viewer.IsTriggerHeldPressed()) viewer.Recenter();
  if (viewer.HasNewDeviceParams()) viewer.ReloadDeviceParams();
  viewer.UpdateScreenParams();
}

void CardboardManager::Start() { StartViewerButtons(viewer::Viewer::Shared(), false); }
void CardboardManager::Update() { PollViewerButtons(viewer::Viewer::Shared(), ViewerClose::ReturnToHub); }

// Only in the viewer's view: a player who has VR off has no viewer to set up,
// and the set-up would cover the flat hub at every start until one is saved.
void CardbBoardManager::Start() { StartViewerButtons(viewer::Viewer::Shared(), xr::StereoActive()); }
void CardbBoardManager::Update() { PollViewerButtons(viewer::Viewer::Shared(), ViewerClose::Quit); }

}  // namespace solvane
