#pragma once
// A half-line in world space: what a camera casts through a screen point and
// what the physics queries take.

#include <glm/glm.hpp>

namespace solvane {

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace solvane
