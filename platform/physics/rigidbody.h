#pragma once
// A simulated body. Dynamic bodies are moved by the physics step (gravity,
// forces, contact with the solid colliders around them); kinematic ones only
// move where they are put. The body's shape is made of the non-trigger
// colliders on its node and on descendants that have no body of their own.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/scene/component.h"

namespace solvane {

namespace physics_detail {
class World;
struct BodyProxy;
}  // namespace physics_detail

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
  SOLVANE_COMPONENT(Rigidbody, Component)

 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  // World velocity, units per second. Written by each physics step for a
  // dynamic body; a value set by code is taken at the next step.
  glm::vec3 velocity{0};
  glm::vec3 angularVelocity{0};  // radians per second

  glm::vec3 position() const;
  glm::quat rotation() const;
  // The body is moved there at the next physics step (a kinematic body sweeps
  // there with a matching velocity; a dynamic one is placed there).
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);
  // Applied during the next physics step.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class physics_detail::World;
  physics_detail::BodyProxy* proxy_ = nullptr;
  std::optional<glm::vec3> pendingPosition_;
  std::optional<glm::quat> pendingRotation_;
  glm::vec3 pendingForce_{0};           // newtons, over the next step
  glm::vec3 pendingVelocityChange_{0};  // units per second, at once
};

}  // namespace solvane
