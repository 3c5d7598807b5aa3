#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace solvane {

// An unlit polyline drawn as a camera-facing ribbon whose width goes from
// `startWidth` at the first point to `endWidth` at the last.
class LineRenderer : public Component {
  SOLVANE_COMPONENT(LineRenderer, Component)
 public:
  std::vector<glm::vec3> positions;
  float startWidth = 1;
  float endWidth = 1;
  Color color = Color::White();
  bool useWorldSpace = true;  // false: positions are in the node's local space

  int positionCount() const { return int(positions.size()); }
  // New points start at the origin; existing ones are kept.
  void SetPositionCount(int count);
  // Out-of-range indexes are reported and ignored.
  void SetPosition(int index, const glm::vec3& position);
  glm::vec3 GetPosition(int index) const;
  // The points in world space.
  std::vector<glm::vec3> WorldPositions() const;
};

}  // namespace solvane
