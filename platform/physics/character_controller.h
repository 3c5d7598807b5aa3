#pragma once
// A capsule moved by code rather than by the simulation: Move() slides along
// whatever solid colliders it meets, climbs steps up to `stepOffset` and slopes
// up to `slopeLimit`, and keeps `skinWidth` clear of surfaces. The capsule
// stays upright whatever the node's rotation. It is itself a collider, so rays
// and triggers see it, and rigid bodies meet it as a solid obstacle. A dynamic
// body it walks into is pushed along the move, the more the lighter the body
// is against `pushMass`; kinematic bodies and static colliders are not.

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/physics/collider.h"

namespace solvane {

enum CollisionFlags : uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1u << 0,
  kCollidedAbove = 1u << 1,
  kCollidedBelow = 1u << 2,
};

class CharacterController : public Collider {
  SOLVANE_COMPONENT(CharacterController, Collider)

 public:
  CharacterController() = default;
  // Copies the settings; a copy has not moved yet.
  CharacterController(const CharacterController& other);

  float height = 2.0f;
  float radius = 0.5f;
  glm::vec3 center{0};
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.08f;
  // The mass it pushes dynamic bodies with: a body of mass m walked into at
  // speed v is brought to v * pushMass / (pushMass + m) along the move, so a
  // light crate keeps up and a very heavy one barely moves. 0 pushes nothing.
  float pushMass = 80.0f;

  // Moves by `motion` (world units) with collision; returns what was touched.
  uint32_t Move(const glm::vec3& motion);
  // Moves at `speed` (units per second, y ignored) for this frame's time, with
  // gravity applied by the controller; returns isGrounded().
  bool SimpleMove(const glm::vec3& speed);

  // The last move's displacement over the frame time.
  glm::vec3 velocity() const { return velocity_; }
  // The last move ended on the ground.
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  uint32_t collisionFlags() const { return flags_; }

  ColliderShapeDesc Describe() const override;

 private:
  glm::vec3 velocity_{0};
  uint32_t flags_ = kCollidedNone;
  float fallSpeed_ = 0;  // SimpleMove's own gravity
};

}  // namespace solvane
