#pragma once
// The VR mode switch: starts or stops the XR displays on start according to
// the scene and the stored "VRMode", warns when the setting has turned VR off,
// and stops the displays whenever an XR device is loaded while VR is off.

#include <memory>
#include <string>
#include <vector>

#include "hub/upward_links.h"
#include "platform/scene/overlay_log.h"
#include "platform/xr/display_subsystem.h"

namespace solvane {

namespace ui {
class Text;
}

class VRManager : public Behaviour, public VrSwitch {
  SOLVANE_COMPONENT(VRManager, Behaviour)

  Ref<OverlayLog> DebugLogComponent;
  std::vector<std::shared_ptr<xr::DisplaySubsystem>> displays;
  bool on = false;
  bool startedTransition = false;
  bool extendedDebug = false;
  // The switch's own permission to start or stop VR; it does not stop the
  // per-frame step. The engine's flag of this component follows into it (a
  // launch disables the component), so both freeze the switch.
  bool enabled = true;
  bool IgnoreSavedPrefs = false;
  Ref<ui::Text> warningText;
  // The panel the warning is shown on, drawn with it and so under every dialog
  // drawn after it; empty: over the whole scene.
  Ref<SceneNode> warningPanel;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  // The launch locks the switch: while disabled it neither starts nor stops VR.
  void SetVrSwitchEnabled(bool enabled) override { SetEnabled(enabled); }

  void EnableVR();
  void DisableVR();

 private:
  void Transition(bool start);
  void DisplayWarningMessage(const std::string& message);
  // The warning shows while the stored "VRMode" turns VR off, also when the
  // settings panel changes it after the start (VR itself follows at the next start).
  void FollowStoredMode();
  bool AnyDisplayRunning() const;
  bool started_ = false;
  // The per-frame stop has run for the present spell of VR off with a device loaded.
  bool autostopped_ = false;
};

}  // namespace solvane
