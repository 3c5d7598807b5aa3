#include "vr/vr_manager.h"

#include "game/pref_keys.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ads/banner_clearance.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/xr/device_settings.h"

namespace solvane {

SOLVANE_REGISTER(VRManager) {
  using V = VRManager;
  t.Field("DebugLogComponent", &V::DebugLogComponent);
  t.Field("on", &V::on);
  t.Field("extendedDebug", &V::extendedDebug);
  t.Field("IgnoreSavedPrefs", &V::IgnoreSavedPrefs);
  t.Field("warningPanel", &V::warningPanel);
  t.Method("EnableVR", &V::EnableVR);
  t.Method("DisableVR", &V::DisableVR);
}

void VRManager::Start() {
  started_ = true;
  if (!IgnoreSavedPrefs) {
    Prefs* prefs = Engine::Current().prefs();
    const int vrMode = prefs ? prefs->GetInt(keys::kVRMode, 0) : 0;
    if (vrMode != 1) {
      DisplayWarningMessage("VR Mode turned off in preferences");
      on = false;
    }
  }
  displays = xr::GetDisplaySubsystems();
  if (on)
    EnableVR();
  else
    DisableVR();
}

void VRManager::FollowStoredMode() {
  if (IgnoreSavedPrefs) return;
  Prefs* prefs = Engine::Current().prefs();
  const bool off = !prefs || prefs->GetInt(keys::kVRMode, 0) != 1;
  ui::Text* text = warningText.Get();
  if (!text) {
    if (off) DisplayWarningMessage("VR Mode turned off in preferences");
    return;
  }
  if (SceneNode* canvas = text->node().parent(); canvas && canvas->activeSelf() != off)
    canvas->SetActive(off);
}

void VRManager::Update() {
  FollowStoredMode();
  if (on || xr::DeviceSettings::Shared().loadedDeviceName().empty()) {
    autostopped_ = false;
    return;
  }
  if (startedTransition) return;
  // Once stopped, the displays stay stopped while the device stays loaded, so
  // the stop (and its lines) is repeated only when a display has been started
  // again since and the switch may act on it. Flat mode would otherwise write
  // two lines a frame for as long as it runs.
  if (autostopped_ && !(enabled && AnyDisplayRunning())) return;
  autostopped_ = true;
  Log::Info("Autostop VR");
  if (extendedDebug) AddOverlayLine(DebugLogComponent, "VRManager: Autostop VR");
  DisableVR();
}

bool VRManager::AnyDisplayRunning() const {
  for (const auto& display : displays)
    if (display && display->running()) return true;
  return false;
}

void VRManager::OnEnable() {
  if (started_) enabled = true;
}

void VRManager::OnDisable() { enabled = false; }

void VRManager::EnableVR() { Transition(true); }
void VRManager::DisableVR() { Transition(false); }

void VRManager::Transition(bool start) {
  if (startedTransition || !enabled) return;
  startedTransition = true;
  Log::Info(start ? "Start VR" : "Stop VR");
  if (extendedDebug) AddOverlayLine(DebugLogComponent, start ? "VRManager: Start VR" : "VRManager: Stop VR");
  for (const auto& display : displays) {
    if (!display) continue;
    if (start)
      display->Start();
    else
      display->Stop();
  }
  startedTransition = false;
}

void VRManager::DisplayWarningMessage(const std::string& message) {
  Engine& engine = Engine::Current();
  SceneNode* panel = warningPanel.Get();
  SceneNode* canvasNode = panel ? engine.Attach(SceneNode::CreateDetached("WarningCanvas"), *panel)
                                : engine.CreateNode("WarningCanvas");
  canvasNode->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::ScreenSpaceOverlay;
  canvasNode->AddComponent<ui::CanvasScaler>();
  canvasNode->AddComponent<ui::GraphicRaycaster>();

  // The warning scales with the hub's canvas (tools/make_start_scene.py: reference
  // 1280x720, width and height weighed equally) and sits in the strip between the
  // hub's top bar (90 units) and the rest of its panels, which holds no control
  // on any panel at any screen shape. At a constant pixel size in the middle of
  // the screen it covered the hub's buttons at some size or other.
  auto* scaler = canvasNode->GetComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 0.5f;

  SceneNode* textNode = engine.Attach(SceneNode::CreateDetached("WarningText"), *canvasNode);
  auto* rect = textNode->AddComponent<ui::RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 1};
  rect->pivot = {0.5f, 1};
  rect->anchoredPosition = {0, -90};
  rect->sizeDelta = {600, 44};
  // Under the top bar, also when a banner has moved the bar down (a panel
  // keeps clear of the banner itself, and the warning with it).
  if (!panel) textNode->AddComponent<ads::BannerClearance>()->moveWhole = true;

  auto* label = textNode->AddComponent<ui::Text>();
  label->text = message;
  label->font = "Arial.ttf";
  label->fontSize = 24;
  label->color = Color{1, 0, 0, 1};
  label->alignment = ui::TextAnchor::MiddleCenter;
  warningText = Ref<ui::Text>(label);
}

}  // namespace solvane
