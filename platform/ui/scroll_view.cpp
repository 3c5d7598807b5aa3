/*
 * Scrolls a list inside its viewport and works out what of the UI tree shows through such
 * viewports. Drags, focus changes and outside calls all go through SetScrollPosition, which keeps
 * the position between 0 and maxScroll. VisibleRectOf climbs from one node to the root, while
 * VisitShown walks down from a canvas, narrowing the clip at each enabled scroll view.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

SOLVANE_REGISTER(ScrollView) { t.Method("SetScrollPosition", &ScrollView::SetScrollPosition); }

bool Overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

Rect Intersection(const Rect& a, const Rect& b) {
  return Rect{glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// Starts at the parent, so a scroll view on the node itself does not cut its own rectangle. The
// overlap test comes before Intersection, which for separate rectangles would give a min beyond
// its max.
std::optional<Rect> VisibleRectOf(const SceneNode& node) {
  Rect r = ScreenRectOf(node);
  for (const SceneNode* n = node.parent(); n; n = n->parent()) {
    const auto* view = n->GetComponent<ScrollView>();
    if (!view || !view->enabled()) continue;
    const Rect v = ScreenRectOf(*n);
    if (!Overlaps(r, v)) return std::nullopt;
    r = Intersection(r, v);
  }
  return r;
}

namespace {

void VisitShownBelow(const SceneNode& node, const Rect& rect, const std::optional<Rect>& clip, float scale,
                     const ShownNodeVisitor& fn, const std::optional<glm::vec2>& point) {
  fn(node, rect, clip);
  std::optional<Rect> childClip = clip;
  const auto* view = node.GetComponent<ScrollView>();
  const bool clips = view && view->enabled();
  if (clips) {
    // The view's own node has been visited by now; only what lies under it is left out here and at
    // the point test.
    if (clip && !Overlaps(*clip, rect)) return;
    childClip = clip ? Intersection(*clip, rect) : rect;
    if (point && !childClip->Contains(*point)) return;
  }
  for (const auto& child : node.children()) {
    if (!child->activeInHierarchy()) continue;
    const Rect r = ChildRectOf(*child, rect, scale);
    // Only direct children of a scroll view are tested. Deeper nodes are still visited when
    // outside the clip, so the visitor has to apply it.
    if (clips && !Overlaps(r, *childClip)) continue;
    VisitShownBelow(*child, r, childClip, scale, fn, point);
  }
}

}  // namespace

void VisitShown(const SceneNode& canvasRoot, const ShownNodeVisitor& fn, std::optional<glm::vec2> point) {
  if (!canvasRoot.activeInHierarchy()) return;
  const auto* canvas = canvasRoot.GetComponent<Canvas>();
  const bool world = canvas && canvas->renderMode == RenderMode::WorldSpace;
  const float scale = canvas && !world ? canvas->scaleFactor() : 1.0f;
  VisitShownBelow(canvasRoot, ScreenRectOf(canvasRoot), std::nullopt, scale, fn, point);
}

float ScrollView::maxScroll() const {
  const float scale = CanvasScaleOf(node());
  const Rect viewport = ScreenRectOf(node());
  const float viewHeight = scale > 0 ? viewport.height() / scale : viewport.height();
  float content = 0;
  if (const auto* grid = node().GetComponent<GridLayout>(); grid && grid->enabled()) {
    content = grid->contentHeight();
  } else {
    // The lowest item's bottom edge, measured from the viewport's top with the list at its top.
    const float shift = position_ * scale;
    // Removing the shift makes the result independent of the current position. With the viewport's
    // top at 600, scale 2 and position 50, an item whose bottom is at 200 would sit at 100
    // unscrolled: 500 pixels, or 250 units of content.
    for (const auto& child : node().children())
      if (child->activeSelf())
        content = std::max(content, viewport.max.y - (ScreenRectOf(*child).min.y - shift));
    if (scale > 0) content /= scale;
  }
  return std::max(0.0f, content - viewHeight);
}

void ScrollView::SetScrollPosition(float position) {
  // Infinity also goes to 0, not to the end of the list.
  position_ = std::isfinite(position) ? std::clamp(position, 0.0f, maxScroll()) : 0.0f;
}

void ScrollView::ScrollIntoView(const SceneNode& item) {
  const float scale = CanvasScaleOf(node());
  if (scale <= 0) return;
  // Both rectangles include the current scroll, so the overhang is the distance still to move: 20
  // pixels above the top at scale 2 lowers the position by 10.
  const Rect r = ScreenRectOf(item), v = ScreenRectOf(node());
  if (r.max.y > v.max.y)
    SetScrollPosition(position_ - (r.max.y - v.max.y) / scale);
  else if (r.min.y < v.min.y)
    SetScrollPosition(position_ + (v.min.y - r.min.y) / scale);
}

void ScrollView::OnBeginDrag(const PointerEventData&) {}

void ScrollView::OnDrag(const PointerEventData& e) {
  if (!isActiveAndEnabled()) return;
  const float scale = CanvasScaleOf(node());
  // The list follows the finger: dragging up (y up) shows what lies below.
  if (scale > 0) SetScrollPosition(position_ + e.delta.y / scale);
}

void ScrollView::LateUpdate() {
  // A new screen shape (or fewer items) may leave the list scrolled past its end.
  SetScrollPosition(position_);
  const EventSystem* events = EventSystem::lastUpdated();
  const Selectable* focus = events && events->focusShown() ? events->selected() : nullptr;
  if (!focus) return;
  for (const SceneNode* n = focus->node().parent(); n; n = n->parent())
    if (n == &node()) {
      // Runs each frame while the focus is shown, so the focused item is brought back even after a
      // drag moves it out.
      ScrollIntoView(focus->node());
      return;
    }
}

}  // namespace solvane::ui
