#pragma once
// Physics queries on the scenes of the current engine: rays, overlap tests and
// the ray through a screen point. Hits carry the collider and its node; they are
// valid until the scene changes.

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/core/ray.h"
#include "platform/physics/physics_layers.h"

namespace solvane {

class Transform;

// Whether a query sees trigger colliders; UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Collider* collider = nullptr;
  SceneNode* node = nullptr;
  glm::vec3 point{0};
  glm::vec3 normal{0};
  float distance = 0;
};

class Physics {
 public:
  static inline bool queriesHitTriggers = true;
  // Queries normally bring colliders to their nodes' poses once per frame and
  // per fixed step (new colliders always); set this to do it before every query
  // (exact after any move, at a cost that grows with the number of colliders).
  static inline bool autoSyncTransforms = false;
  static constexpr glm::vec3 kGravity{0, -9.81f, 0};

  // The first collider along the ray within maxDistance (INFINITY allowed).
  // A collider that contains the origin is not hit. A zero direction hits nothing.
  static std::optional<RaycastHit> Raycast(
      const glm::vec3& origin, const glm::vec3& direction, float maxDistance = INFINITY,
      int layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::optional<RaycastHit> Raycast(
      const Ray& ray, float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }
  // Every collider along the ray, one hit each, in the order the query met them
  // (not sorted by distance).
  static std::vector<RaycastHit> RaycastAll(
      const glm::vec3& origin, const glm::vec3& direction, float maxDistance = INFINITY,
      int layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(
      const Ray& ray, float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }
  // Does a sphere overlap any collider of the mask? Triggers are ignored unless asked for.
  static bool CheckSphere(const glm::vec3& position, float radius, int layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  // Brings every collider to its node's current pose now.
  static void SyncTransforms();
  // How many times a collider has been brought to its node so far in the
  // current engine: a step or query costs in proportion to this, not to the
  // number of colliders (for tests and benchmarks).
  static uint64_t synchronisedCount();
};

// The ray from a perspective camera through a screen point in pixels (origin
// at the bottom left), starting at the camera's position.
Ray ScreenPointToRay(const Transform& camera, float verticalFieldOfViewDeg, const glm::vec2& screenSize,
                     const glm::vec2& screenPoint);

}  // namespace solvane
