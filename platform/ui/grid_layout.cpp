/*
 * Places the active children in rows and remembers what the placement depended on: the width and
 * settings in `inputs_`, the child ids in `placed_`. Each update compares these with the present
 * values and calls Layout only on a difference. Layout refreshes both records as it places the
 * cells.
 */
#include "platform/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

SOLVANE_REGISTER(GridLayout) {
  t.Field("cellSize", &GridLayout::cellSize);
  t.Field("spacing", &GridLayout::spacing);
  t.Field("padding", &GridLayout::padding);
  t.Field("centerRows", &GridLayout::centerRows);
}

GridLayout::Inputs GridLayout::CurrentInputs() const {
  // In the stereo view the screen-space canvases are drawn on the gaze panel:
  // the rows fill the panel's width, not the phone's (upright, far narrower).
  const PanelScreenScope panelScreen;
  const float scale = CanvasScaleOf(node());
  const Rect area = ScreenRectOf(node());
  // Dividing by the scale turns screen pixels into canvas units, the unit of the cell sizes.
  return Inputs{scale > 0 ? area.width() / scale : area.width(), cellSize, spacing, padding, centerRows};
}

bool GridLayout::ChildrenChanged() const {
  size_t i = 0;
  for (auto& child : node().children()) {
    // Must skip the same children as Layout does, or the ids would not line up with `placed_`.
    if (!child->activeSelf()) continue;
    if (i >= placed_.size() || placed_[i] != child->id()) return true;
    ++i;
  }
  // Catches children missing from the end, which the loop cannot notice.
  return i != placed_.size();
}

void GridLayout::LayoutIfChanged() {
  if (!laidOut_ || CurrentInputs() != inputs_ || ChildrenChanged()) Layout();
}

void GridLayout::Layout() {
  inputs_ = CurrentInputs();
  laidOut_ = true;
  ++layouts_;
  placed_.clear();
  const float width = inputs_.width;
  const float step = cellSize.x + spacing.x;
  // n columns have only n - 1 gaps, so one spacing is added before dividing: width 350 with cells
  // of 100 and spacing 10 gives 360 / 110, so 3 columns.
  const float usable = width - 2 * padding + spacing.x;
  columns_ = step > 0 ? std::max(1, int(std::floor(usable / step))) : 1;
  const float used = columns_ * cellSize.x + (columns_ - 1) * spacing.x;
  // Those 3 columns use 320 of 350, so the left edge is 15. When a cell is wider than the room,
  // the maximum keeps it at the padding.
  const float left = padding + (centerRows ? std::max(0.0f, (width - 2 * padding - used) / 2) : 0);

  int i = 0;
  for (auto& child : node().children()) {
    if (!child->activeSelf()) continue;
    auto* r = child->GetComponent<RectTransform>();
    if (!r) r = child->AddComponent<RectTransform>();
    const int col = i % columns_, row = i / columns_;
    r->anchorMin = r->anchorMax = glm::vec2(0, 1);
    r->pivot = glm::vec2(0.5f);
    r->sizeDelta = cellSize;
    r->anchoredPosition = glm::vec2(left + col * step + cellSize.x / 2,
                                    -(padding + row * (cellSize.y + spacing.y) + cellSize.y / 2));
    placed_.push_back(child->id());
    ++i;
  }
  // Rounds up: 7 children in 3 columns make 3 rows.
  const int rows = (i + columns_ - 1) / columns_;
  contentHeight_ = rows > 0 ? 2 * padding + rows * cellSize.y + (rows - 1) * spacing.y : 0;
}

}  // namespace solvane::ui
