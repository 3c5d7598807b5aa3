// The red "VR mode off" warning of the real start scene takes no taps and
// stays clear of every control of the hub, on every panel, at the screen
// shapes of phones held either way and at sizes far from the hub's reference.

#include <fmt/format.h>

#include "hub/start_scene_menu.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/launch/start_scene_run.h"

namespace solvane::test {
namespace {

using VrWarning = StartSceneRun;

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(VrWarning, TakesNoTapsAndStaysClearOfEveryControlAtEverySize) {
  prefs.SetInt("VRMode", 0);
  StartHub();
  SceneNode* warningNode = engine.Find("WarningText");
  ASSERT_NE(warningNode, nullptr);
  const ui::Text* warning = warningNode->GetComponent<ui::Text>();
  ASSERT_NE(warning, nullptr);
  EXPECT_FALSE(warning->raycastTarget);

  // Every control of every panel, shown or not, and the shop's cards.
  std::vector<const SceneNode*> controls;
  Scene* start = scenes.GetSceneByName("Start");
  ASSERT_NE(start, nullptr);
  for (auto& root : start->roots())
    root->Visit(true, [&](const SceneNode& n) {
      if (n.GetComponent<ui::Selectable>()) controls.push_back(&n);
      return true;
    });
  ASSERT_GT(controls.size(), 40u);
  auto* grid = At("Canvas/Menu/MainView/Shop")->GetComponent<ui::GridLayout>();

  for (auto [w, h] :
       {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{2400, 1080}, std::pair{1080, 2400},
        std::pair{640, 360}, std::pair{2560, 1440}, std::pair{800, 800}}) {
    SCOPED_TRACE(fmt::format("{}x{}", w, h));
    Screen::State().width = w;
    Screen::State().height = h;
    grid->Layout();
    const ui::Rect area = ui::ScreenRectOf(*warningNode);
    const ui::TextLayout text = warning->Layout();
    EXPECT_EQ(text.lines.size(), 1u) << "the message fits its rectangle";
    EXPECT_GE(area.min.x, 0);
    EXPECT_LE(area.max.x, float(w));
    EXPECT_EQ(ui::CanvasScaleOf(*warningNode), ui::CanvasScaleOf(grid->node())) << "scales as the hub does";
    for (const SceneNode* c : controls) {
      EXPECT_FALSE(Overlap(area, ui::ScreenRectOf(*c))) << c->path();
      EXPECT_FALSE(Overlap(text.bounds, ui::ScreenRectOf(*c))) << c->path();
    }
  }
}

// Where the warning is drawn among the hub's graphics: -1 when it is not drawn.
long DrawPosition(const Engine& engine, const SceneNode* node) {
  const std::vector<ui::DrawItem> items = ui::BuildDrawList(engine);
  for (size_t i = 0; i < items.size(); ++i)
    if (&items[i].graphic->node() == node) return long(i);
  return -1;
}

TEST_F(VrWarning, LiesUnderEveryDialogAndFollowsTheStoredModeAsThePanelChangesIt) {
  prefs.SetInt("VRMode", 0);
  StartHub();
  SceneNode* warningNode = engine.Find("WarningCanvas/WarningText");
  ASSERT_NE(warningNode, nullptr);
  // Each dialog shown over the main view is drawn over the warning, all of it.
  for (const char* dialog : {"Canvas/Menu/PopUp", "Canvas/RatePopup", "Canvas/DailyRewardsLandscapeCanvas"}) {
    SCOPED_TRACE(dialog);
    SceneNode* d = At(dialog);
    ASSERT_NE(d, nullptr);
    d->SetActive(true);
    Frames(1);
    const long warning = DrawPosition(engine, warningNode);
    ASSERT_GE(warning, 0);
    const std::vector<ui::DrawItem> items = ui::BuildDrawList(engine);
    bool drawn = false;
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].graphic->node().transform().IsChildOf(d->transform())) continue;
      drawn = true;
      EXPECT_GT(long(i), warning) << items[i].graphic->node().path();
    }
    EXPECT_TRUE(drawn);
    d->SetActive(false);
  }
  // The settings panel's switch: the warning goes and comes back with the stored value.
  struct Step {
    int stored;
    bool shown;
  };
  for (const Step& s : {Step{1, false}, Step{0, true}, Step{2, true}, Step{1, false}}) {
    SCOPED_TRACE(s.stored);
    prefs.SetInt("VRMode", s.stored);
    Frames(1);
    EXPECT_EQ(DrawPosition(engine, warningNode) >= 0, s.shown);
  }
}

TEST_F(VrWarning, AppearsWhenThePanelTurnsVrOffAfterAStartWithVrOn) {
  prefs.SetInt("VRMode", 1);
  StartHub();
  EXPECT_EQ(engine.Find("WarningText"), nullptr);
  prefs.SetInt("VRMode", 0);
  Frames(1);
  SceneNode* warningNode = engine.Find("WarningCanvas/WarningText");
  ASSERT_NE(warningNode, nullptr);
  EXPECT_EQ(warningNode->GetComponent<ui::Text>()->text, "VR Mode turned off in preferences");
  EXPECT_GE(DrawPosition(engine, warningNode), 0);
}

}  // namespace
}  // namespace solvane::test
