#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/text/font.h"
#include "ui/ui_fixture.h"
#include "vr/debug_log_component.h"

namespace solvane {
namespace {

// The start scene's log: a panel over most of a screen canvas, its label of
// 16-unit lines read from the bottom left.
class DebugLogDisplay : public test::UiFixture {
 protected:
  SceneNode* Stretched(SceneNode& parent, const std::string& name, float inset) {
    auto n = SceneNode::CreateDetached(name);
    auto* rt = n->AddComponent<ui::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {-2 * inset, -2 * inset};
    return engine.Attach(std::move(n), parent);
  }
  void Build(int fontSize = 16) {
    SceneNode* canvas = MakeCanvas("Canvas");
    SceneNode* panel = Stretched(*canvas, "DebugLog", 40);
    SceneNode* output = Stretched(*panel, "Output", 12);
    label = output->AddComponent<ui::Text>();
    label->fontSize = fontSize;
    label->alignment = ui::TextAnchor::LowerLeft;
    log = panel->AddComponent<DebugLogComponent>();
    log->LogOutput = label;
    engine.Step(0.02f);
    log->ToggleLogVisibility();
    engine.Step(0.02f);
  }

  static std::string Line(int i) {
    std::string text = "StartSceneManager: line " + std::to_string(i);
    // Every third line is long enough to wrap over several rows.
    if (i % 3 == 0)
      for (int w = 0; w < 40; ++w) text += " word";
    return text;
  }

  int RowsOf(const std::string& text) {
    const std::string shown = label->text;
    label->text = text;
    const int rows = int(label->Layout().lines.size());
    label->text = shown;
    return rows;
  }
  int Capacity() {
    const float px = float(label->fontSize) * ui::CanvasScaleOf(label->node());
    return int(ui::ScreenRectOf(label->node()).height() / ui::Font::Get(label->font)->LineHeight(px));
  }

  // The label ends with the newest line, holds what fits and not one line more.
  void ExpectTheNewestLinesThatFit(int added) {
    const std::string& shown = label->text;
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(log->logOutput.ends_with(shown)) << "a tail of the log, newest last";
    EXPECT_TRUE(log->logOutput.size() == shown.size() ||
                log->logOutput[log->logOutput.size() - shown.size() - 1] == '\n')
        << "whole lines only";
    EXPECT_LE(RowsOf(shown), Capacity());
    const size_t before = log->logOutput.rfind('\n', log->logOutput.size() - shown.size() - 2);
    const std::string older =
        log->logOutput.substr(before + 1, log->logOutput.size() - shown.size() - before - 1);
    EXPECT_GT(RowsOf(older + shown), Capacity()) << "one more line would not fit, with " << added << " lines";
  }

  ui::Text* label = nullptr;
  DebugLogComponent* log = nullptr;
};

TEST_F(DebugLogDisplay, ShowsTheNewestLinesThatFitAndKeepsTheWholeLog) {
  Build();
  for (int i = 0; i < 1000; ++i) log->AddLog(Line(i));
  ExpectTheNewestLinesThatFit(1000);
  EXPECT_TRUE(label->text.ends_with(Line(999) + "\n"));
  EXPECT_EQ(std::count(log->logOutput.begin(), log->logOutput.end(), '\n'), 1000)
      << "logOutput keeps every line";
  EXPECT_EQ(log->lastOutput, label->text);

  // A larger screen gives the label more room: the next frame fills it again.
  const std::string before = label->text;
  Screen::State().width = 1600;
  Screen::State().height = 1200;
  engine.Step(0.02f);
  ExpectTheNewestLinesThatFit(1000);
  EXPECT_GT(label->text.size(), before.size());
}

TEST_F(DebugLogDisplay, TheLabelNeverHoldsMoreThanTheLinesKeptForDisplay) {
  Build(1);  // rows of about one unit: far more fit than are kept
  for (int i = 0; i < 1000; ++i) log->AddLog("line " + std::to_string(i));
  EXPECT_EQ(size_t(std::count(label->text.begin(), label->text.end(), '\n')),
            DebugLogComponent::kDisplayLines);
  EXPECT_TRUE(
      label->text.starts_with("line " + std::to_string(1000 - DebugLogComponent::kDisplayLines) + "\n"));
}

}  // namespace
}  // namespace solvane
