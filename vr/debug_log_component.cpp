#include "vr/debug_log_component.h"

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace solvane {

SOLVANE_REGISTER(DebugLogComponent) {
  using D = DebugLogComponent;
  t.Field("isLogVisible", &D::isLogVisible);
  t.Field("logOutput", &D::logOutput);
  t.Field("lastOutput", &D::lastOutput);
  t.Field("LogOutput", &D::LogOutput);
  t.Method("AddLog", &D::AddLog);
  t.Method("ToggleLogVisibility", &D::ToggleLogVisibility);
  t.Method("UpdateLogOutput", &D::UpdateLogOutput);
}

void DebugLogComponent::Start() {
  logOutputText = ComponentOn<ui::Text>(LogOutput);
  pushed_ = 0;
  node().SetActive(false);
}

void DebugLogComponent::AddLog(const std::string& logMessage) {
  logOutput += logMessage;
  logOutput += '\n';
  UpdateLogOutput();
}

void DebugLogComponent::UpdateLogOutput() { PushToLabel(); }

void DebugLogComponent::PushToLabel() {
  ui::Text* label = logOutputText.Get();
  if (!label) return;
  // Somebody else wrote the label: give it the whole log once, then append again.
  if (label->text.size() != pushed_ || pushed_ > logOutput.size()) {
    label->text = logOutput;
  } else {
    label->text.append(logOutput, pushed_, std::string::npos);
  }
  pushed_ = logOutput.size();
}

void DebugLogComponent::Update() {
  // The log only grows by appending, so a shorter copy is a stale one.
  if (!logOutputText || lastOutput.size() == logOutput.size()) return;
  PushToLabel();
  if (lastOutput.size() < logOutput.size()) lastOutput.append(logOutput, lastOutput.size(), std::string::npos);
  else lastOutput = logOutput;
}

void DebugLogComponent::ToggleLogVisibility() {
  Log::Info("Toggle debug log visibility");
  isLogVisible = !isLogVisible;
  node().SetActive(isLogVisible);
}

SOLVANE_REGISTER(Debugger) {
  t.Field("clickCount", &Debugger::clickCount);
  t.Field("unlockedObject", &Debugger::unlockedObject);
  t.Field("StartSceneManager", &Debugger::StartSceneManager);
  t.Method("OnUnlockerButtonClick", &Debugger::OnUnlockerButtonClick);
}

void Debugger::Start() {
  unlockerButton = Ref<ui::Button>(node().GetComponentInChildren<ui::Button>());
  ui::Button* button = unlockerButton.Get();
  if (!button) {
    Log::Error("Unlocker Button not found!");
    return;
  }
  Ref<Debugger> self(this);
  button->onClick.AddListener([self] {
    if (Debugger* d = self.Get()) d->OnUnlockerButtonClick();
  });
}

void Debugger::OnUnlockerButtonClick() {
  ++clickCount;
  if (clickCount < 3) return;
  if (ui::Button* button = unlockerButton.Get()) button->node().SetActive(false);
  if (SceneNode* unlocked = unlockedObject.Get()) unlocked->SetActive(true);
  if (auto* manager = StartSceneManager.Get()) manager->isDebug = true;
}

}  // namespace solvane
