/*
 * An upright capsule collider that is moved by code and remembers the outcome of its last move.
 * Move lets the physics world resolve the motion when the controller is registered and otherwise
 * shifts the transform directly. SimpleMove builds on Move, carrying its own fall speed between
 * calls and reading ground contact from the flags Move stored.
 */
#include "platform/physics/character_controller.h"

#include "platform/physics/physics_world.h"

namespace solvane {

using physics_detail::World;

SOLVANE_REGISTER(CharacterController) {
  t.Field("height", &CharacterController::height);
  t.Field("radius", &CharacterController::radius);
  t.Field("center", &CharacterController::center);
  t.Field("stepOffset", &CharacterController::stepOffset);
  t.Field("slopeLimit", &CharacterController::slopeLimit);
  t.Field("skinWidth", &CharacterController::skinWidth);
  t.Field("pushMass", &CharacterController::pushMass);
}

// Velocity, flags and fall speed are left to their initialisers. A new setting must be added to
// this list, or copies will silently get its default.
CharacterController::CharacterController(const CharacterController& other)
    : Collider(other),
      height(other.height),
      radius(other.radius),
      center(other.center),
      stepOffset(other.stepOffset),
      slopeLimit(other.slopeLimit),
      skinWidth(other.skinWidth),
      pushMass(other.pushMass) {}

ColliderShapeDesc CharacterController::Describe() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  d.axis = 1;
  return d;
}

uint32_t CharacterController::Move(const glm::vec3& motion) {
  const glm::vec3 before = transform().position();
  if (registered()) {
    flags_ = proxy_->world->MoveController(*this, motion);
  } else {
    transform().SetPosition(before + motion);
    flags_ = kCollidedNone;
  }
  float dt = Engine::CurrentOrNull() ? Time().deltaTime : 0.0f;
  // Uses the distance covered, not the one asked for: a motion of 1 stopped after 0.2 in a 0.02 s
  // frame gives 10 units per second, not 50. Without frame time it is zero.
  velocity_ = dt > 0 ? (transform().position() - before) / dt : glm::vec3(0);
  return flags_;
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
  float dt = Engine::CurrentOrNull() ? Time().deltaTime : 0.0f;
  // Ground contact comes from the previous move. The reset precedes this frame's gravity, so a
  // standing controller still gets a small downward motion, which lets Move find the ground again.
  if (isGrounded()) fallSpeed_ = 0;
  fallSpeed_ += Physics::kGravity.y * dt;
  Move(glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  return isGrounded();
}

}  // namespace solvane
