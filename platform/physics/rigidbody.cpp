/*
 * Holds the component's side of a simulated body. Enabling adds it to the current World, and
 * disabling or destroying removes it through proxy_; moves and forces only gather in pending
 * fields for the physics step.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics_world.h"

namespace solvane {

using physics_detail::World;

SOLVANE_REGISTER(Rigidbody) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("freezeRotation", &Rigidbody::freezeRotation);
  t.Field("velocity", &Rigidbody::velocity);
}

// Proxy and pending moves are left out: with the original's proxy, the copy's destructor would
// call Remove for a body it never added.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass(other.mass),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      freezeRotation(other.freezeRotation),
      velocity(other.velocity),
      angularVelocity(other.angularVelocity) {}

Rigidbody::~Rigidbody() {
  if (proxy_) proxy_->world->Remove(*this);
}

void Rigidbody::OnEnable() {
  if (World* w = World::ForCurrent(true)) w->Add(*this);
}

void Rigidbody::OnDisable() {
  if (proxy_) proxy_->world->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (proxy_) proxy_->world->Remove(*this);
}

glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::MovePosition(const glm::vec3& position) { pendingPosition_ = position; }
void Rigidbody::MoveRotation(const glm::quat& rotation) { pendingRotation_ = glm::normalize(rotation); }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  // The floor keeps a zero or negative mass from dividing by zero or reversing an impulse. With
  // mass 2, an impulse of 10 adds 5 units per second, and an acceleration of 10 becomes a force of
  // 20.
  float m = mass > 1e-4f ? mass : 1e-4f;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += force * m;
      break;
    case ForceMode::Impulse:
      pendingVelocityChange_ += force / m;
      break;
    case ForceMode::VelocityChange:
      pendingVelocityChange_ += force;
      break;
  }
}

}  // namespace solvane
