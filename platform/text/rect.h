#pragma once
// A screen rectangle in pixels, origin at the bottom-left corner, y up: what
// text layout fills and what the UI's rectangles compute.

#include <glm/glm.hpp>

namespace solvane::ui {

struct Rect {
  glm::vec2 min{0};
  glm::vec2 max{0};

  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace solvane::ui
