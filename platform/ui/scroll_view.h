#pragma once
// A viewport over a list taller than itself: the node's rectangle shows its
// children, shifted up by the scroll position, and a vertical drag anywhere
// in it (a card included: a press that moves past the drag threshold scrolls
// instead of clicking) moves them. The children are the list's items, laid
// out by a GridLayout on the same node or placed by hand.
//
// Clipping: what the node's children and their descendants draw is cut at the
// viewport's edges, and a pointer hits them only inside it, so a half-shown
// card takes taps on its shown part only. An item (a direct child) whose own
// rectangle lies wholly outside the viewport is skipped whole: not drawn, not
// walked by the pointer's raycast; an item's pieces are expected to lie within
// its rectangle, as the grid's cells do.
//
// The keyboard and gamepad focus moving onto a half-shown item scrolls it
// into view, so the arrows walk the whole list.

#include <functional>
#include <optional>

#include "platform/scene/engine.h"
#include "platform/text/rect.h"
#include "platform/ui/pointer_events.h"

namespace solvane::ui {

class ScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  SOLVANE_COMPONENT(ScrollView, Component)

  // How far the items have moved up, canvas units: 0 shows the top of the
  // list, maxScroll() its end.
  float scrollPosition() const { return position_; }
  // Clamped to 0..maxScroll(); a value that is not a number counts as 0.
  void SetScrollPosition(float position);
  // How far the list reaches below the viewport's bottom edge at position 0.
  float maxScroll() const;
  // Scrolls the least that shows the item (a child, or a node under one) whole.
  void ScrollIntoView(const SceneNode& node);

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override {}
  void LateUpdate() override;

 private:
  float position_ = 0;
};

// Whether two rectangles share some area (touching edges do not).
bool Overlaps(const Rect& a, const Rect& b);
Rect Intersection(const Rect& a, const Rect& b);
// The part of the node's rectangle that shows through every scroll view above
// it; nullopt when none of it does. Without a scroll view: its whole rectangle.
std::optional<Rect> VisibleRectOf(const SceneNode& node);

// The active nodes of the UI tree under `canvasRoot` (a root canvas's node),
// depth first in hierarchy order, each with its rectangle (as ScreenRectOf)
// and the clip of the scroll views above it (none: not clipped). Items a
// scroll view hides are left out with all that is under them; with `point`,
// so is everything under a scroll view that the point is not inside.
using ShownNodeVisitor =
    std::function<void(const SceneNode& node, const Rect& rect, const std::optional<Rect>& clip)>;
void VisitShown(const SceneNode& canvasRoot, const ShownNodeVisitor& fn,
                std::optional<glm::vec2> point = std::nullopt);

}  // namespace solvane::ui
