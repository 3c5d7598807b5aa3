/*
 * Turns a list of upright solids into a single compound Bullet shape. SetParts replaces the list
 * and raises its version, Describe exposes both, and BuildPartsShape scales each part, has
 * PartShape make its primitive and hands it to a PartsShape.
 */
#include "platform/physics/tree_collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/bullet_convert.h"

namespace solvane {

SOLVANE_REGISTER(TreeCollider) {}

void TreeCollider::SetParts(std::vector<ColliderPart> parts) {
  parts_ = std::move(parts);
  // Describe gives out the same list address every time, so the version is what shows that the
  // contents changed.
  ++version_;
  MarkChanged();
}

ColliderShapeDesc TreeCollider::Describe() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Parts;
  // Points into this component, so the description must not outlive it.
  d.parts = &parts_;
  d.version = version_;
  return d;
}

namespace physics_detail {
namespace {

// A compound that owns its children, built once and never changed: a new set
// of parts makes a new shape.
class PartsShape : public btCompoundShape {
 public:
  explicit PartsShape(int count) : btCompoundShape(true, count) {}
  void Add(std::unique_ptr<btCollisionShape> child, const btVector3& at) {
    // Bullet's compound keeps a raw pointer and does not delete it; children_ holds the ownership.
    addChildShape(btTransform(btQuaternion::getIdentity(), at), child.get());
    children_.push_back(std::move(child));
  }

 private:
  std::vector<std::unique_ptr<btCollisionShape>> children_;
};

std::unique_ptr<btCollisionShape> PartShape(const ColliderPart& part) {
  // A mirrored scale still gives positive extents, and a flat part keeps some thickness: size (-2,
  // 0, 4) becomes half extents (1, 0.001, 2).
  const glm::vec3 half = glm::max(glm::abs(part.size) * 0.5f, glm::vec3(1e-3f));
  const float radius = std::max(half.x, half.z);
  switch (part.shape) {
    case ColliderPart::Shape::Box:
      return std::make_unique<btBoxShape>(ToBt(half));
    case ColliderPart::Shape::Sphere:
      // Within the drawn ellipsoid, never beyond it.
      return std::make_unique<btSphereShape>(std::min({half.x, half.y, half.z}));
    case ColliderPart::Shape::Capsule:
      // Bullet's capsule height leaves out the round caps: half height 2 and radius 0.5 give 3,
      // for 4 in total. A part wider than it is tall gets 0 and becomes a sphere.
      return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, 2 * (half.y - radius)));
    case ColliderPart::Shape::Cylinder:
      return std::make_unique<btCylinderShape>(btVector3(radius, half.y, radius));
    case ColliderPart::Shape::Cone:
      return std::make_unique<btConeShape>(radius, 2 * half.y);
  }
  return std::make_unique<btBoxShape>(ToBt(half));
}

}  // namespace

std::unique_ptr<btCollisionShape> BuildPartsShape(const std::vector<ColliderPart>& parts, glm::vec3 scale) {
  if (parts.empty()) return std::make_unique<btSphereShape>(1e-4f);
  auto shape = std::make_unique<PartsShape>(int(parts.size()));
  for (const ColliderPart& p : parts) {
    ColliderPart scaled = p;
    scaled.size *= scale;
    shape->Add(PartShape(scaled), ToBt(p.center * scale));
  }
  // The children were added one by one; a balanced tree keeps queries logarithmic.
  shape->recalculateLocalAabb();
  if (btDbvt* tree = shape->getDynamicAabbTree()) tree->optimizeTopDown();
  return shape;
}

}  // namespace physics_detail
}  // namespace solvane
