#pragma once
// Colliders: the shapes scene nodes present to queries, triggers, rigid bodies
// and character controllers. A collider takes part while it is enabled on an
// active node; it follows its node's transform (synchronised at each fixed
// step, before the first query of each frame or step, at once when it is new,
// and on request: Physics::SyncTransforms() or Physics::autoSyncTransforms).
// Trigger hooks reach the enabled components of active nodes only.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/component.h"

namespace solvane {

class Rigidbody;
struct ColliderPart;

namespace physics_detail {
class World;
struct ColliderProxy;
}  // namespace physics_detail

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 center{0};
  glm::vec3 extents{0};  // half the size
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
  bool Contains(const glm::vec3& p) const {
    return glm::all(glm::lessThanEqual(min(), p)) && glm::all(glm::lessThanEqual(p, max()));
  }
};

// Plain description of a collider's shape in world scale, read by the physics world.
struct ColliderShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Terrain, Parts };
  Kind kind = Kind::Box;
  glm::vec3 center{0};  // offset in the node's frame, scaled
  glm::vec3 size{0};    // box: full size; terrain: width, max height, length
  float radius = 0;
  float height = 0;  // capsule: total height, caps included
  int axis = 1;      // capsule: 0 x, 1 y, 2 z
  int resolution = 0;
  const std::vector<float>* heights = nullptr;
  const std::vector<ColliderPart>* parts = nullptr;  // parts (TreeCollider)
  uint64_t version = 0;  // terrain, parts: changes whenever the samples or the parts change
  bool operator==(const ColliderShapeDesc& o) const {
    return kind == o.kind && center == o.center && size == o.size && radius == o.radius &&
           height == o.height && axis == o.axis && resolution == o.resolution && heights == o.heights &&
           parts == o.parts && version == o.version;
  }
};

class Collider : public Component {
  SOLVANE_ABSTRACT_COMPONENT(Collider, Component)

 public:
  Collider() = default;
  // Copies the settings, not the registration.
  Collider(const Collider& other);
  ~Collider() override;

  bool isTrigger = false;

  // The enabled rigid body on this node or the nearest ancestor, if any.
  Rigidbody* attachedRigidbody() const;
  // World bounds; empty at the node's position while the collider takes no part.
  Bounds bounds() const;
  bool registered() const { return proxy_ != nullptr; }

  virtual ColliderShapeDesc Describe() const = 0;
  // After changing a field of a collider that neither moves nor belongs to a
  // body or controller: the physics describes it anew at its next
  // synchronisation. New and moved colliders, and those of bodies and
  // controllers, are described anew without it. A field set by name (a play
  // script's set-field) announces itself.
  virtual void MarkChanged();
  void OnFieldSet() override { MarkChanged(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  friend class physics_detail::World;
  physics_detail::ColliderProxy* proxy_ = nullptr;
};

class BoxCollider : public Collider {
  SOLVANE_COMPONENT(BoxCollider, Collider)

 public:
  glm::vec3 center{0};
  glm::vec3 size{1};
  ColliderShapeDesc Describe() const override;
};

class SphereCollider : public Collider {
  SOLVANE_COMPONENT(SphereCollider, Collider)

 public:
  glm::vec3 center{0};
  float radius = 0.5f;
  ColliderShapeDesc Describe() const override;
};

class CapsuleCollider : public Collider {
  SOLVANE_COMPONENT(CapsuleCollider, Collider)

 public:
  glm::vec3 center{0};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 x, 1 y, 2 z
  ColliderShapeDesc Describe() const override;
};

// The height at fractions (fx, fz) inside grid cell (x0, z0) of a row-major
// grid with rows along z: on the cell's two triangles, split along the
// diagonal from (x0, z0) to (x0 + 1, z0 + 1), as terrains are drawn and collide.
float TriangleHeight(const std::vector<float>& samples, int resolution, int x0, int z0, float fx, float fz);

// A height field whose corner sits at the node's position: samples on a
// `resolution` x `resolution` grid, row-major with rows along z, each 0..1 of
// `size.y`, spread over `size.x` by `size.z`. Heights between samples lie on
// the triangles of TriangleHeight. Call SetHeights (or MarkChanged after
// writing the fields) for a change to reach the physics.
class TerrainCollider : public Collider {
  SOLVANE_COMPONENT(TerrainCollider, Collider)

 public:
  glm::vec3 size{100, 30, 100};
  int resolution = 2;
  std::vector<float> heights;

  // Replaces the samples (resolution x resolution values); a wrong count is refused.
  bool SetHeights(int newResolution, std::vector<float> samples);
  // The samples may have changed in place: they are read again.
  void MarkChanged() override;
  // Surface height above the node at world (x, z), bilinear between samples (0 outside).
  float SampleHeight(const glm::vec3& worldPosition) const;
  ColliderShapeDesc Describe() const override;

 private:
  uint64_t version_ = 0;
};

}  // namespace solvane
