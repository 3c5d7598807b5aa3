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

void GridLayout::Layout() {
  // In the stereo view the screen-space canvases are drawn on the gaze panel:
  // the rows fill the panel's width, not the phone's (upright, far narrower).
  const PanelScreenScope panelScreen;
  const float scale = CanvasScaleOf(node());
  const Rect area = ScreenRectOf(node());
  const float width = scale > 0 ? area.width() / scale : area.width();
  const float step = cellSize.x + spacing.x;
  const float usable = width - 2 * padding + spacing.x;
  columns_ = step > 0 ? std::max(1, int(std::floor(usable / step))) : 1;
  const float used = columns_ * cellSize.x + (columns_ - 1) * spacing.x;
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
    ++i;
  }
}

}  // namespace solvane::ui
