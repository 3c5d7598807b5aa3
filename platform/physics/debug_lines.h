#pragma once
// Coloured line segments for development views: rays and explicit lines drawn
// during a frame. The list belongs to the frame it was drawn in; the first line
// of a new frame starts a fresh list, and the renderer reads the current one.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace solvane {

struct DebugLine {
  glm::vec3 from{0};
  glm::vec3 to{0};
  glm::vec4 color{1};
};

class DebugDraw {
 public:
  static void Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color = glm::vec4(1));
  static void Ray(const glm::vec3& origin, const glm::vec3& direction, const glm::vec4& color = glm::vec4(1));
  // The lines of the current frame (empty once a new frame has begun and nothing was drawn).
  static const std::vector<DebugLine>& Lines();
  static void Clear();
};

}  // namespace solvane
