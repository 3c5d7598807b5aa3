#pragma once
// The root of a UI tree: how it is placed (over the screen or in the world),
// its sort order among canvases, its scaling and whether pointers hit it.

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/engine.h"

namespace solvane::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
  SOLVANE_COMPONENT(Canvas, Component)

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;  // higher draws later, on top; only root canvases are sorted

  bool isRootCanvas() const;
  // Pixels per canvas unit, from the CanvasScaler on the same node (1 without one).
  float scaleFactor() const;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
  SOLVANE_COMPONENT(CanvasScaler, Component)

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;                    // ConstantPixelSize
  glm::vec2 referenceResolution{800, 600};  // ScaleWithScreenSize
  float matchWidthOrHeight = 0;             // 0 follows the width, 1 the height

  // Pixels per canvas unit for a screen of this size.
  float ScaleFor(glm::vec2 screenSize) const;
};

// Lets the event system hit the graphics of the canvas on its node.
class GraphicRaycaster : public Component {
  SOLVANE_COMPONENT(GraphicRaycaster, Component)
};

}  // namespace solvane::ui

namespace solvane {

template <>
struct FieldCodec<ui::RenderMode> : NoRemap {
  static bool Read(const Json& j, ui::RenderMode& out, FieldContext& ctx);
  static Json Write(const ui::RenderMode& v);
};
template <>
struct FieldCodec<ui::ScaleMode> : NoRemap {
  static bool Read(const Json& j, ui::ScaleMode& out, FieldContext& ctx);
  static Json Write(const ui::ScaleMode& v);
};

}  // namespace solvane

namespace solvane::ui {

// The canvases UI trees hang from: on active nodes, in hierarchy order, the
// first canvas of each node where it is enabled and no canvas is above it.
// From the engine's index, so a frame's UI passes cost what they draw.
std::vector<Canvas*> RootCanvases(const Engine& engine);

}  // namespace solvane::ui
