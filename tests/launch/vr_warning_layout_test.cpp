// The red "VR mode off" warning of the real start scene takes no taps and
// stays clear of every control of the hub, on every panel, at the screen
// shapes of phones held either way and at sizes far from the hub's reference.

#include <fmt/format.h>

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

}  // namespace
}  // namespace solvane::test
