#pragma once
// The shape an Image covers inside its rectangle, as triangles: the whole
// rectangle, or for a Filled image the part its fill amount and method leave
// (a strip for Horizontal and Vertical, a pie slice for the radial methods).
//
// Radial fills turn about a pivot: Radial360 the centre, Radial180 the middle
// of an edge, Radial90 a corner. `fillOrigin` picks where the sweep starts:
// Radial360 0 bottom, 1 right, 2 top, 3 left (the direction from the centre);
// Radial180 0 bottom, 1 left, 2 top, 3 right (the edge of the pivot);
// Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the pivot's
// corner). The slice sweeps clockwise (or not, `fillClockwise`) over
// fillAmount of a full, half or quarter turn; a half or quarter sweep starts
// along the pivot's edge, so that a full amount covers the whole rectangle.

#include <glm/glm.hpp>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

struct FillVertex {
  glm::vec2 position;  // in the rectangle's space
  glm::vec2 uv;        // 0..1 across the rectangle, origin bottom-left
};

// Three vertices a triangle; empty when nothing is drawn.
std::vector<FillVertex> FillTriangles(const Image& image, const Rect& rect);

}  // namespace solvane::ui
