#pragma once
// The trees a terrain stands on its ground, as one collider: each tree's trunk
// and crown is a fixed solid part of it, in the node's frame (like a terrain,
// it ignores the node's rotation). One collider for a whole forest keeps the
// broadphase as small as without one; the parts are found through the
// shape's own tree of bounds, so a ray or a walker meets only those near it.

#include <memory>
#include <vector>

#include "platform/physics/collider.h"

class btCollisionShape;

namespace solvane {

// One upright solid: `size` is its full extent along x, y and z, `center` the
// middle of that extent. A cone's apex is at the top.
struct ColliderPart {
  enum class Shape { Box, Sphere, Capsule, Cylinder, Cone };
  Shape shape = Shape::Cylinder;
  glm::vec3 center{0};
  glm::vec3 size{1};
};

class TreeCollider : public Collider {
  SOLVANE_COMPONENT(TreeCollider, Collider)

 public:
  // Replaces every part; the physics rebuilds the shape at its next synchronisation.
  void SetParts(std::vector<ColliderPart> parts);
  const std::vector<ColliderPart>& parts() const { return parts_; }
  ColliderShapeDesc Describe() const override;

 private:
  std::vector<ColliderPart> parts_;
  uint64_t version_ = 0;
};

namespace physics_detail {
// The compound shape of `parts` at `scale`, owning its children; with no
// parts, a tiny sphere that nothing reaches (the collider's node is its centre).
std::unique_ptr<btCollisionShape> BuildPartsShape(const std::vector<ColliderPart>& parts, glm::vec3 scale);
}  // namespace physics_detail

}  // namespace solvane
