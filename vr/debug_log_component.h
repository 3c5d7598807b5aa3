#pragma once
// The on-screen log of the start scene and the hidden debug unlock.
//
// `logOutput` keeps every line for the life of the scene. The label shows the
// newest lines, as many as fit its rectangle (the player reads the log from
// the bottom up), so drawing a frame costs the same however long the log has
// grown. For that the component keeps the newest kDisplayLines lines with the
// number of rows each takes on the label; a line is laid out once, when it
// arrives (again only when the label's size or font changes).

#include <deque>
#include <string>
#include <string_view>

#include "platform/scene/overlay_log.h"

namespace solvane {

class StartSceneManager;

namespace ui {
class Text;
class Button;
}  // namespace ui

class DebugLogComponent : public OverlayLog {
  SOLVANE_COMPONENT(DebugLogComponent, OverlayLog)

 public:
  // The most lines the label can be given; far more than fit on any screen.
  static constexpr size_t kDisplayLines = 200;

  bool isLogVisible = false;
  std::string logOutput;
  std::string lastOutput;
  Ref<ui::Text> LogOutput;
  Ref<ui::Text> logOutputText;

  void Start() override;
  void Update() override;
  void AddLog(const std::string& logMessage) override;
  void ToggleLogVisibility();
  void UpdateLogOutput();

 private:
  struct ShownLine {
    std::string text;
    int rows = -1;  // rows on the label as it is now laid out; -1 until measured
  };
  // What a line's rows depend on.
  struct Geometry {
    float width = 0, height = 0, px = 0, lineSpacing = 1;
    std::string font;
    bool wrap = true;
    bool operator==(const Geometry&) const = default;
  };
  void Keep(std::string_view line);
  int RowsOf(ShownLine& line);
  void PushToLabel();

  std::deque<ShownLine> shown_;  // the newest lines, at most kDisplayLines
  Geometry geometry_;
  uint64_t linesAdded_ = 0, linesPushed_ = 0;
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
