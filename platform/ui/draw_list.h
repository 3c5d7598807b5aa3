#pragma once
// What a renderer draws of the UI, back to front: every enabled graphic of
// the active canvases with its rectangle. Overlay canvases come after (above)
// world-space ones; within each kind a higher sort order comes later, world-
// space canvases of one sort order farther from the eye first, and within a
// canvas the hierarchy order holds: the reverse of the order the pointer hits.
// A world-space canvas that a camera carries (a head-locked display) comes
// after the other world-space ones and is drawn over the world: nothing the
// head walks up to, a sign or a slope, shows in front of it or through it.
// What a scroll view hides is left out, and what it shows in part carries the
// clip to cut it at (see scroll_view.h).

#include <glm/glm.hpp>
#include <optional>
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
  bool headLocked = false;         // world-space, under a camera's node: drawn over the world
  // Under a scroll view: only what lies inside this rectangle (same units as `rect`) is drawn.
  std::optional<Rect> clip;
};

// A world-space canvas on a camera's node or below it.
bool IsHeadLocked(const Canvas& canvas);

// Without an eye, world-space canvases of one sort order keep the hierarchy's order.
std::vector<DrawItem> BuildDrawList(const Engine& engine, std::optional<glm::vec3> eye = std::nullopt);

}  // namespace solvane::ui
