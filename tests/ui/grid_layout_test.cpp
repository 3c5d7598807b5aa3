/*
 * Drives a grid layout through several screen widths and checks how many columns it picks and
 * where the cells land. The scene is built once; then the global screen state is overwritten and
 * Layout() is called by hand for each size, with no frame run in between. The screen state and the
 * gaze pointer outlive the test, so both are put back at the end.
 */
#include "platform/ui/grid_layout.h"

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

TEST(GridLayout, ReflowsItsCellsToTheWidthAndSkipsHiddenChildren) {
  ScreenState saved = Screen::State();
  Engine engine;
  engine.CreateScene("Grid", 0);
  SceneNode* canvas = engine.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  auto grid = SceneNode::CreateDetached("Grid");
  grid->AddComponent<RectTransform>()->SetStretch();
  auto* layout = grid->AddComponent<GridLayout>();
  layout->cellSize = {100, 50};
  layout->spacing = {10, 10};
  for (int i = 0; i < 7; ++i) {
    auto cell = SceneNode::CreateDetached("Cell" + std::to_string(i));
    cell->SetActive(i != 2);
    engine.Attach(std::move(cell), *grid);
  }
  SceneNode* g = engine.Attach(std::move(grid), *canvas);

  // n columns need n * 100 + (n - 1) * 10: 11 take 1200 of 1280, and a twelfth would need 1310. A
  // width of 50 holds no whole cell and still gives one column.
  struct Case {
    int width, height, columns;
  } cases[] = {{1280, 720, 11}, {720, 1280, 6}, {330, 600, 3}, {50, 600, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.width);
    Screen::State().width = c.width;
    Screen::State().height = c.height;
    layout->Layout();
    EXPECT_EQ(layout->columns(), c.columns);
  }
  // 330 wide, 3 columns of 100 with 10 between: 320 used, 5 left over on each side.
  Screen::State().width = 330;
  layout->Layout();
  auto pos = [&](int i) {
    return g->FindChild("Cell" + std::to_string(i))->GetComponent<RectTransform>()->anchoredPosition;
  };
  // Positions are cell centres, with y negative downwards: 5 + 50 = 55 across, and the second row
  // at -(50 + 10 + 25) = -85.
  EXPECT_EQ(pos(0), glm::vec2(55, -25));
  EXPECT_EQ(pos(3), glm::vec2(275, -25)) << "the hidden third cell takes no place";
  EXPECT_EQ(pos(4), glm::vec2(55, -85));
  EXPECT_EQ(pos(5), glm::vec2(165, -85));

  // In the stereo view an upright phone shows the canvases on a landscape
  // panel: the rows fill the panel, not the narrow screen.
  Screen::State().width = 720;
  Screen::State().height = 1280;
  GazePointer stereo;
  stereo.panel.pixels = {1280, 720};
  SetGazePointer(stereo);
  layout->Layout();
  EXPECT_EQ(layout->columns(), 11);
  EXPECT_EQ(Screen::State().width, 720) << "the screen itself is left as it is";
  SetGazePointer(std::nullopt);
  Screen::State() = saved;
}

}  // namespace solvane::ui
