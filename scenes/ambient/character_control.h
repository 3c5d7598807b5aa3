#pragma once
// A keyboard-and-mouse walker for a desktop view: the mouse turns the body
// about its up axis and pitches the child "Camera" (held within 70 degrees
// either way), the arrow keys or WASD walk it through its capsule controller,
// left Shift walks faster.

#include "platform/scene/engine.h"

namespace solvane {

class CharacterController;

class CharacterControl : public Behaviour {
  SOLVANE_COMPONENT(CharacterControl, Behaviour)

  float speed = 6.0f;
  // The accumulated pitch, kept without a limit: looking far past the clamp
  // has to be undone before the view moves again.
  float xRotation = 0;
  Ref<SceneNode> cam;
  Ref<CharacterController> charController;

  static constexpr float kPitchLimit = 70.0f;
  static constexpr float kSprintFactor = 1.4f;

  void Start() override;
  void Update() override;
};

// The walking velocity for the axes along the body's right and forward
// directions: the diagonal is brought down to length 1 before the speed.
glm::vec3 WalkVelocity(const glm::vec3& right, const glm::vec3& forward, float horizontal, float vertical,
                       float speed, bool sprint);

}  // namespace solvane
