#pragma once
// What a renderer draws of the UI, back to front: every enabled graphic of
// the active canvases with its rectangle. Overlay canvases come after (above)
// world-space ones; within each kind a higher sort order comes later, and
// within a canvas the hierarchy order holds, the same order the pointer hits.

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

struct DrawItem {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;  // its root canvas
  Rect rect;                       // screen pixels; world-space: canvas units in the canvas plane
  glm::mat4 canvasToWorld{1};      // world-space only: places the canvas plane in the world
};

std::vector<DrawItem> BuildDrawList(const Engine& engine);

}  // namespace solvane::ui
