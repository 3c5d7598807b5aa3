/*
 * Computes a node's rectangle from its anchors, its ancestors and the screen. ScreenRectOf finds
 * the outermost canvas and its scale, then the recursive Compute goes up to that canvas and
 * applies ChildRectOf on the way back down. No rectangle is stored, so each call walks the
 * ancestors again and follows the Screen state of that moment.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_view.h"

namespace solvane::ui {

SOLVANE_REGISTER(RectTransform) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::Compute(const Rect& parent, float scale) const {
  const glm::vec2 aMin = parent.min + parent.size() * anchorMin;
  const glm::vec2 aMax = parent.min + parent.size() * anchorMax;
  // With anchors 0 and 1 the size follows the parent: 1000 wide, sizeDelta -20 and scale 2 give
  // 960. Equal anchors leave only the scaled sizeDelta.
  const glm::vec2 size = (aMax - aMin) + sizeDelta * scale;
  // The pivot also picks the reference point between the anchors, so in that example a pivot of
  // 0.5 puts it at 500 and the left edge at 20.
  const glm::vec2 anchorPoint = aMin + (aMax - aMin) * pivot;
  const glm::vec2 pivotAt = anchorPoint + anchoredPosition * scale;
  Rect r;
  r.min = pivotAt - size * pivot;
  r.max = r.min + size;
  return r;
}

Rect ScreenRect() {
  const ScreenState& s = Screen::State();
  return Rect{glm::vec2(0), glm::vec2(float(s.width), float(s.height))};
}

SceneNode* RootCanvasNodeOf(const SceneNode& node) {
  SceneNode* root = nullptr;
  // Goes on to the top without stopping, so the outermost canvas wins over nested ones; null when
  // there is none.
  for (const SceneNode* n = &node; n; n = n->parent())
    if (n->GetComponent<Canvas>()) root = const_cast<SceneNode*>(n);
  return root;
}

float CanvasScaleOf(const SceneNode& node) {
  SceneNode* root = RootCanvasNodeOf(node);
  return root ? root->GetComponent<Canvas>()->scaleFactor() : 1.0f;
}

Rect ChildRectOf(const SceneNode& node, const Rect& parent, float scale) {
  const RectTransform* rt = node.GetComponent<RectTransform>();
  Rect r = rt ? rt->Compute(parent, scale) : parent;
  if (const SceneNode* up = node.parent())
    if (const auto* view = up->GetComponent<ScrollView>(); view && view->enabled()) {
      // The scroll position is in canvas units, hence the scale. With y up, a positive position
      // moves the content up.
      const float shift = view->scrollPosition() * scale;
      r.min.y += shift;
      r.max.y += shift;
    }
  return r;
}

namespace {

Rect Compute(const SceneNode& node, const SceneNode* root, float scale) {
  const Canvas* canvas = node.GetComponent<Canvas>();
  const RectTransform* rt = node.GetComponent<RectTransform>();
  if (&node == root && canvas) {
    // An overlay canvas covers the screen; a world-space one is laid out in its own units.
    if (canvas->renderMode != RenderMode::WorldSpace || !rt) return ScreenRect();
    return rt->Compute(Rect{}, 1.0f);
  }
  // Without a canvas above it, a node is laid out directly against the screen and its parents'
  // rectangles are ignored.
  if (!node.parent() || !root) return rt ? rt->Compute(ScreenRect(), scale) : ScreenRect();
  return ChildRectOf(node, Compute(*node.parent(), root, scale), scale);
}

}  // namespace

Rect ScreenRectOf(const SceneNode& node) {
  const SceneNode* root = RootCanvasNodeOf(node);
  const bool world = root && root->GetComponent<Canvas>()->renderMode == RenderMode::WorldSpace;
  // A world-space canvas keeps its own units, so its scale factor is not applied.
  const float scale = root && !world ? root->GetComponent<Canvas>()->scaleFactor() : 1.0f;
  return Compute(node, root, scale);
}

}  // namespace solvane::ui
