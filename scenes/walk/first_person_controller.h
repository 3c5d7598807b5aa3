#pragma once
// The player capsule's controller: walk, sprint, jump, gravity, ground check,
// and pitch and yaw from look input, with the auto-move rule of the settings.

#include "platform/core/object.h"
#include "platform/scene/engine.h"
#include "platform/scene/layers.h"

namespace solvane {

class CharacterController;
namespace input {
class StarterAssetsInputs;
class PlayerInput;
}  // namespace input

class FirstPersonController : public Behaviour {
  SOLVANE_COMPONENT(FirstPersonController, Behaviour)

 public:
  // The speed of auto-move: neither MoveSpeed nor sprint changes it.
  static constexpr float kAutomoveSpeed = 4.0f;

  float MoveSpeed = 4.0f;
  float SprintSpeed = 6.0f;
  float RotationSpeed = 1.0f;
  float SpeedChangeRate = 10.0f;
  float JumpHeight = 1.2f;
  float Gravity = -15.0f;
  float JumpTimeout = 0.1f;
  float FallTimeout = 0.15f;
  bool Grounded = true;
  float GroundedOffset = -0.14f;
  float GroundedRadius = 0.5f;
  LayerMask GroundLayers{1};  // Default
  Ref<SceneNode> CameraTarget;
  float TopClamp = 90.0f;
  float BottomClamp = -90.0f;
  int Gamepad = 0;
  int Automove = 0;  // written by UIActions: 1 walks, 0 stops

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // The steps of a frame, in the order Update runs them.
  void JumpAndGravity();
  void GroundedCheck();
  void Move();
  void CameraRotation();

  float speed() const { return _speed; }
  float verticalVelocity() const { return _verticalVelocity; }
  float targetPitch() const { return _targetPitch; }

 private:
  static constexpr float _threshold = 0.01f;
  static constexpr float _terminalVelocity = 53.0f;

  Ref<CharacterController> _controller;
  Ref<input::StarterAssetsInputs> _input;
  Ref<input::PlayerInput> _playerInput;
  float _targetPitch = 0;
  float _speed = 0;
  float _rotationVelocity = 0;
  float _verticalVelocity = 0;
  float _jumpTimeoutDelta = 0;
  float _fallTimeoutDelta = 0;
};

}  // namespace solvane
