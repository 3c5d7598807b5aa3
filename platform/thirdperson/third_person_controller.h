#pragma once
// The third-person character controller: the character walks on its
// CharacterController by the input state on its node (StarterAssetsInputs),
// in the direction of the input as seen from the main camera, and with
// rotate-on-move turns towards where it walks. Look input, times the look
// sensitivity, turns the camera's yaw and pitch, which a FollowCamera shows
// from behind the character's shoulder.
//
// Look units: with the keyboard and mouse (the PlayerInput's scheme, or no
// PlayerInput at all) look is pixels of this frame, kMouseDegreesPerPixel
// degrees each; with a gamepad it is degrees per second.

#include <glm/glm.hpp>

#include "platform/physics/character_controller.h"
#include "platform/scene/engine.h"

namespace solvane::input {
class StarterAssetsInputs;
class PlayerInput;
}  // namespace solvane::input

namespace solvane::thirdperson {

class ThirdPersonController : public Behaviour {
  SOLVANE_COMPONENT(ThirdPersonController, Behaviour)

 public:
  static constexpr float kMouseDegreesPerPixel = 0.15f;
  static constexpr float kTerminalVelocity = 53.0f;

  float moveSpeed = 2.0f;            // units per second
  float sprintSpeed = 5.335f;        // while sprint is held
  float rotationSmoothTime = 0.12f;  // seconds to turn towards the walk direction
  float speedChangeRate = 10.0f;     // how fast the speed approaches its target
  float gravity = -15.0f;            // units per second squared
  float sensitivity = 1.0f;          // factor on look input
  bool rotateOnMove = true;          // turn the character towards where it walks
  float maxPitchDown = 70.0f;        // degrees the camera may tilt down
  float maxPitchUp = 30.0f;          // and up

  void SetSensitivity(float newSensitivity) { sensitivity = newSensitivity; }
  void SetRotateOnMove(bool newRotateOnMove) { rotateOnMove = newRotateOnMove; }

  // The camera's turn from look input, degrees (positive pitch looks down).
  float cameraYaw() const { return yaw_; }
  float cameraPitch() const { return pitch_; }
  // The speed the character walks at now, units per second.
  float speed() const { return speed_; }

  void Awake() override;
  void Update() override;

 private:
  void Look(float deltaTime);
  void Move(float deltaTime);

  Ref<CharacterController> controller_;
  Ref<input::StarterAssetsInputs> input_;
  Ref<input::PlayerInput> playerInput_;
  float yaw_ = 0, pitch_ = 0;
  float speed_ = 0;
  float targetRotation_ = 0;
  float rotationVelocity_ = 0;
  float verticalVelocity_ = 0;
};

// Moves `current` towards `target` (degrees, the short way round) like a
// critically damped spring that takes about `smoothTime` seconds.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace solvane::thirdperson
