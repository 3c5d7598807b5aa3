/*
 * Registers the line's settings and gives checked access to its points. SetPositionCount has to
 * make room before SetPosition writes, since writing by index does not grow the list.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/transform.h"

namespace solvane {

SOLVANE_REGISTER(LineRenderer) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("startWidth", &LineRenderer::startWidth);
  t.Field("endWidth", &LineRenderer::endWidth);
  t.Field("color", &LineRenderer::color);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
}

// A negative count is treated as 0 and empties the line.
void LineRenderer::SetPositionCount(int count) { positions.resize(size_t(std::max(count, 0)), glm::vec3(0)); }

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer: position index {} out of range (count {})", index, positionCount());
    return;
  }
  positions[size_t(index)] = position;
}

// A bad index quietly gives the origin, whereas SetPosition logs an error.
glm::vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return glm::vec3(0);
  return positions[size_t(index)];
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
  // Without a node there is no transform to apply, so the points go out as stored.
  if (useWorldSpace || !node_) return positions;
  std::vector<glm::vec3> out;
  out.reserve(positions.size());
  for (const glm::vec3& p : positions) out.push_back(transform().TransformPoint(p));
  return out;
}

}  // namespace solvane
