#pragma once
// The on-screen log of the start scene and the hidden debug unlock.
//
// The log keeps every line for the life of the scene and the label always
// shows the whole of it; lines are appended to the text, never rebuilt, so
// adding a line costs the same however long the log has grown.

#include <string>

#include "platform/scene/overlay_log.h"

namespace solvane {

class StartSceneManager;

namespace ui {
class Text;
class Button;
}  // namespace ui

class DebugLogComponent : public OverlayLog {
  SOLVANE_COMPONENT(DebugLogComponent, OverlayLog)

  bool isLogVisible = false;
  std::string logOutput;
  std::string lastOutput;
  Ref<SceneNode> LogOutput;
  Ref<ui::Text> logOutputText;

  void Start() override;
  void Update() override;
  void AddLog(const std::string& logMessage) override;
  void ToggleLogVisibility();
  void UpdateLogOutput();

 private:
  // How much of logOutput the label holds; the label is only ever appended to.
  size_t pushed_ = 0;
  void PushToLabel();
};

class Debugger : public Behaviour {
  SOLVANE_COMPONENT(Debugger, Behaviour)

  int clickCount = 0;
  Ref<ui::Button> unlockerButton;
  Ref<SceneNode> unlockedObject;
  Ref<class StartSceneManager> StartSceneManager;

  void Start() override;
  void OnUnlockerButtonClick();
};

}  // namespace solvane
