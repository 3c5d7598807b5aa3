/*
 * Collects log lines and shows the newest of them on a label, and unlocks debug mode after enough
 * clicks. AddLog appends to the full text and, through Keep, to the short list shown_; PushToLabel
 * then picks lines from the end of that list and writes them to the label. Update pushes again
 * when the two line counters differ or the label's size on screen has changed. RowsOf caches each
 * line's row count, which holds only for the current geometry_. Debugger works apart from the log:
 * it counts button clicks and sets the start scene manager's isDebug.
 */
#include "vr/debug_log_component.h"

#include <algorithm>

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/text/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace solvane {

SOLVANE_REGISTER(DebugLogComponent) {
  using D = DebugLogComponent;
  t.Field("isLogVisible", &D::isLogVisible);
  t.Field("logOutput", &D::logOutput);
  t.Field("lastOutput", &D::lastOutput);
  // The label reference; it differs only in the case of its first letter from logOutput, the text
  // of the log.
  t.Field("LogOutput", &D::LogOutput);
  t.Method("AddLog", &D::AddLog);
  t.Method("ToggleLogVisibility", &D::ToggleLogVisibility);
  t.Method("UpdateLogOutput", &D::UpdateLogOutput);
}

void DebugLogComponent::Start() {
  // PushToLabel and Update work through logOutputText, so until this assignment a call to AddLog
  // only stores its line.
  logOutputText = LogOutput;
  // Lines a scene put in the log before the start are shown like added ones.
  shown_.clear();
  // Splits at line feeds without making an empty line of the last one: "a\nb\n" gives "a" and "b",
  // since at then equals the size and the loop ends.
  for (size_t at = 0; at < logOutput.size();) {
    size_t end = logOutput.find('\n', at);
    if (end == std::string::npos) end = logOutput.size();
    Keep(std::string_view(logOutput).substr(at, end - at));
    at = end + 1;
  }
  node().SetActive(false);
}

void DebugLogComponent::AddLog(const std::string& logMessage) {
  logOutput += logMessage;
  logOutput += '\n';
  Keep(logMessage);
  UpdateLogOutput();
}

void DebugLogComponent::Keep(std::string_view line) {
  shown_.push_back({std::string(line), -1});
  if (shown_.size() > kDisplayLines) shown_.pop_front();
  // Counts lines ever kept, not lines held: once the list is full its size stays at kDisplayLines,
  // and only this counter still shows that something arrived.
  ++linesAdded_;
}

void DebugLogComponent::UpdateLogOutput() { PushToLabel(); }

// Lays the line out at most once per geometry and reuses the count. geometry_ must be up to date
// before the call, which is why PushToLabel sets it first. An empty line still counts as one row.
int DebugLogComponent::RowsOf(ShownLine& line) {
  if (line.rows < 0) {
    ui::TextRun run;
    run.text = line.text;
    run.size = geometry_.px;
    ui::LayoutSettings s;
    s.rect = ui::Rect{{0, 0}, {geometry_.width, geometry_.height}};
    s.wrap = geometry_.wrap;
    line.rows = std::max<int>(1, int(ui::LayoutText(*ui::Font::Get(geometry_.font), {run}, s).lines.size()));
  }
  return line.rows;
}

void DebugLogComponent::PushToLabel() {
  ui::Text* label = logOutputText.Get();
  if (!label) return;
  Geometry g;
  const ui::Rect rect = ui::ScreenRectOf(label->node());
  g.width = rect.width();
  g.height = rect.height();
  g.px = float(label->fontSize) * ui::CanvasScaleOf(label->node());
  g.lineSpacing = label->lineSpacing;
  g.font = label->font;
  g.wrap = label->wrap;
  // Any difference here, even in line spacing alone, discards all cached row counts; RowsOf then
  // measures again just the lines the loop below reaches.
  if (!(g == geometry_)) {
    geometry_ = std::move(g);
    for (ShownLine& l : shown_) l.rows = -1;
  }
  // The newest lines that fit, the newest at the bottom; the line feed after
  // the last one leaves an empty row under it.
  const float rowHeight = ui::Font::Get(geometry_.font)->LineHeight(geometry_.px) * geometry_.lineSpacing;
  // The small addition keeps a quotient such as 4.9999 from being cut to 4 through rounding. A row
  // height of zero gives capacity 0, which the loop below takes as no limit.
  const int capacity = rowHeight > 0 ? int(geometry_.height / rowHeight + 1e-3f) : 0;
  size_t take = 0;
  // Starts at 1 for the empty row under the last line. With capacity 5 and one-row lines, four are
  // taken and used reaches 5; a fifth would make 6.
  int used = 1;
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it, ++take) {
    const int rows = RowsOf(*it);
    // The newest line is taken even if it alone is taller than the label, so the label is not left
    // blank while there are lines.
    if (take > 0 && capacity > 0 && used + rows > capacity) break;
    used += rows;
  }
  std::string text;
  for (size_t i = shown_.size() - take; i < shown_.size(); ++i) {
    text += shown_[i].text;
    text += '\n';
  }
  if (label->text != text) label->text = text;
  lastOutput = std::move(text);
  linesPushed_ = linesAdded_;
}

void DebugLogComponent::Update() {
  if (!logOutputText) return;
  // New lines, or a label that changed size (a turned screen) or font.
  const ui::Text& label = *logOutputText.Get();
  const ui::Rect rect = ui::ScreenRectOf(label.node());
  const bool moved = rect.width() != geometry_.width || rect.height() != geometry_.height ||
                     float(label.fontSize) * ui::CanvasScaleOf(label.node()) != geometry_.px;
  if (linesPushed_ != linesAdded_ || moved) PushToLabel();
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
  // The listener holds a Ref and resolves it at each click, so a click that comes after this
  // component is gone does nothing.
  Ref<Debugger> self(this);
  button->onClick.AddListener([self] {
    if (Debugger* d = self.Get()) d->OnUnlockerButtonClick();
  });
}

void Debugger::OnUnlockerButtonClick() {
  ++clickCount;
  // The first two clicks only count. The third hides the button, shows the unlocked object and
  // turns debug mode on, each step skipped if its reference is empty.
  if (clickCount < 3) return;
  if (ui::Button* button = unlockerButton.Get()) button->node().SetActive(false);
  if (SceneNode* unlocked = unlockedObject.Get()) unlocked->SetActive(true);
  if (auto* manager = StartSceneManager.Get()) manager->isDebug = true;
}

}  // namespace solvane
