#pragma once
// UI layout data: a node's rectangle relative to its parent's rectangle, and
// the screen rectangle computed from the parent chain up to the root canvas
// and the screen size (Screen::State()). Screen space is in pixels with the
// origin at the bottom-left corner and y up. A UI node without a
// RectTransform fills its parent's rectangle.

#include <glm/glm.hpp>

#include "platform/scene/engine.h"
#include "platform/text/rect.h"

namespace solvane::ui {

class RectTransform : public Component {
  SOLVANE_COMPONENT(RectTransform, Component)

  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0};  // pivot's offset from its anchor point, canvas units
  glm::vec2 sizeDelta{100};       // size beyond the anchors' span, canvas units

  // Stretches over the whole parent rectangle.
  void SetStretch() {
    anchorMin = glm::vec2(0);
    anchorMax = glm::vec2(1);
    sizeDelta = glm::vec2(0);
    anchoredPosition = glm::vec2(0);
  }
  // This node's rectangle given its parent's rectangle and the canvas scale (pixels per unit).
  Rect Compute(const Rect& parent, float scale) const;
};

// The node's rectangle on screen, in pixels (world-space canvases: canvas units).
Rect ScreenRectOf(const SceneNode& node);
// The rectangle of a node below the root canvas from its parent's rectangle
// and the canvas scale (what ScreenRectOf works out level by level), for walks
// that go down the tree: its RectTransform's, or the parent's whole rectangle
// without one, moved by a scroll view on the parent.
Rect ChildRectOf(const SceneNode& node, const Rect& parent, float scale);
// The topmost node with a Canvas among the node and its ancestors (null if none).
SceneNode* RootCanvasNodeOf(const SceneNode& node);
// Pixels per canvas unit of the node's root canvas (1 without one).
float CanvasScaleOf(const SceneNode& node);
// The screen as a rectangle.
Rect ScreenRect();

}  // namespace solvane::ui
