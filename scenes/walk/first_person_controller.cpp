/*
 * Moves the player's capsule from the input state and turns it with the look input. Update settles
 * the vertical speed, tests for ground and then moves, so a jump is judged by the ground check of
 * the frame before. The vertical speed is carried from frame to frame and joined to the horizontal
 * step in a single controller move. Look is applied in LateUpdate, with pitch and yaw going to
 * different nodes.
 */
#include "scenes/walk/first_person_controller.h"

#include <algorithm>
#include <cmath>

#include "game/pref_keys.h"
#include "platform/actions/player_input.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"

namespace solvane {

SOLVANE_REGISTER(FirstPersonController) {
  t.Field("MoveSpeed", &FirstPersonController::MoveSpeed);
  t.Field("SprintSpeed", &FirstPersonController::SprintSpeed);
  t.Field("RotationSpeed", &FirstPersonController::RotationSpeed);
  t.Field("SpeedChangeRate", &FirstPersonController::SpeedChangeRate);
  t.Field("JumpHeight", &FirstPersonController::JumpHeight);
  t.Field("Gravity", &FirstPersonController::Gravity);
  t.Field("JumpTimeout", &FirstPersonController::JumpTimeout);
  t.Field("FallTimeout", &FirstPersonController::FallTimeout);
  t.Field("Grounded", &FirstPersonController::Grounded);
  t.Field("GroundedOffset", &FirstPersonController::GroundedOffset);
  t.Field("GroundedRadius", &FirstPersonController::GroundedRadius);
  t.Field("GroundLayers", &FirstPersonController::GroundLayers);
  t.Field("CameraTarget", &FirstPersonController::CameraTarget);
  t.Field("TopClamp", &FirstPersonController::TopClamp);
  t.Field("BottomClamp", &FirstPersonController::BottomClamp);
  t.Field("Gamepad", &FirstPersonController::Gamepad);
  t.Field("Automove", &FirstPersonController::Automove);
}

namespace {

// Zero for a vector too short to have a direction.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : glm::vec3(0);
}

}  // namespace

void FirstPersonController::Start() {
  _controller = GetComponent<CharacterController>();
  _input = GetComponent<input::StarterAssetsInputs>();
  _playerInput = GetComponent<input::PlayerInput>();
  Prefs& prefs = *Engine::Current().prefs();
  // The stored settings replace whatever the scene gave these two fields, with 0 for a missing
  // entry.
  Gamepad = prefs.GetInt(keys::kGamepad, 0);
  Automove = prefs.GetInt(keys::kAutomove, 0);
  // The timer starts full, so the first jump also has to wait out JumpTimeout on the ground.
  _jumpTimeoutDelta = JumpTimeout;
  _fallTimeoutDelta = FallTimeout;
}

void FirstPersonController::Update() {
  JumpAndGravity();
  GroundedCheck();
  Move();
}

void FirstPersonController::LateUpdate() { CameraRotation(); }

void FirstPersonController::GroundedCheck() {
  glm::vec3 p = transform().position();
  // A negative offset raises the sphere: at -0.14 and radius 0.5 its centre is 0.14 above the
  // position and its lowest point 0.36 below it.
  p.y -= GroundedOffset;
  Grounded = Physics::CheckSphere(p, GroundedRadius, GroundLayers.value, QueryTriggerInteraction::Ignore);
}

void FirstPersonController::JumpAndGravity() {
  const float dt = Time().deltaTime;
  input::StarterAssetsInputs* in = _input.Get();
  if (Grounded) {
    _fallTimeoutDelta = FallTimeout;
    // On the ground the fall speed is held at a small downward value. Without this, gravity would
    // add up while standing, and walking off a ledge would start with a fast drop.
    if (_verticalVelocity < 0) _verticalVelocity = -2.0f;
    // Take-off speed for a rise of JumpHeight: 1.2 * -2 * -15 = 36, whose root is 6 units per
    // second. JumpHeight and Gravity need opposite signs, or the root is not a number.
    if (in && in->jump && _jumpTimeoutDelta <= 0) _verticalVelocity = std::sqrt(JumpHeight * -2.0f * Gravity);
    if (_jumpTimeoutDelta >= 0) _jumpTimeoutDelta -= dt;
  } else {
    // Refilled while in the air, so the wait before the next jump counts from landing.
    _jumpTimeoutDelta = JumpTimeout;
    if (_fallTimeoutDelta >= 0) _fallTimeoutDelta -= dt;
    // A press made in the air is dropped, not kept for the landing.
    if (in) in->jump = false;
  }
  if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * dt;
}

void FirstPersonController::Move() {
  const float dt = Time().deltaTime;
  input::StarterAssetsInputs* in = _input.Get();
  const glm::vec2 move = in ? in->move : glm::vec2(0);
  const bool hasMove = glm::dot(move, move) >= 1e-10f;

  float targetSpeed = in && in->sprint ? SprintSpeed : MoveSpeed;
  if (!hasMove) targetSpeed = 0;

  CharacterController* controller = _controller.Get();
  glm::vec3 v = controller ? controller->velocity() : glm::vec3(0);
  // Height is left out, so a jump or fall does not count as walking speed.
  const float currentSpeed = glm::length(glm::vec3(v.x, 0, v.z));
  const float inputMagnitude = in && in->analogMovement ? glm::length(move) : 1.0f;

  const float offset = 0.1f;
  if (currentSpeed < targetSpeed - offset || currentSpeed > targetSpeed + offset) {
    // Closes a share of the gap each frame: from 0 towards 4 with dt 0.02 and rate 10 the share is
    // 0.2, giving 0.8 and then 1.44. The clamp keeps a long frame from overshooting.
    const float t = std::clamp(dt * SpeedChangeRate, 0.0f, 1.0f);
    _speed = currentSpeed + (targetSpeed * inputMagnitude - currentSpeed) * t;
    // Three decimals, halves to even (the default rounding mode).
    _speed = std::nearbyint(_speed * 1000.0f) / 1000.0f;
  } else {
    _speed = targetSpeed;
  }

  glm::vec3 direction = NormalizedOrZero(glm::vec3(move.x, 0, move.y));
  Transform& t = transform();
  if (Gamepad == 0 && Automove == 1) {
    direction = t.forward();
    _speed = kAutomoveSpeed;
  }
  // Move input replaces the auto-move heading but not its speed: sideways input during auto-move
  // goes sideways at kAutomoveSpeed.
  if (hasMove) direction = t.right() * move.x + t.forward() * move.y;

  // Normalising keeps diagonal input from being faster than straight input. The vertical part is
  // added afterwards, so it does not depend on walking speed.
  if (controller)
    controller->Move(NormalizedOrZero(direction) * (_speed * dt) + glm::vec3(0, _verticalVelocity * dt, 0));
}

void FirstPersonController::CameraRotation() {
  input::StarterAssetsInputs* in = _input.Get();
  // The threshold is compared with a squared length: look input shorter than 0.1 turns nothing.
  if (!in || glm::dot(in->look, in->look) < _threshold) return;
  input::PlayerInput* pi = _playerInput.Get();
  // Mouse look is already an amount per frame, and scaling it by the frame time would tie it to
  // the frame rate. Other schemes give a rate, which needs that scaling.
  const bool perFrame = pi && pi->currentControlScheme == input::PlayerInput::kKeyboardMouse;
  const float multiplier = perFrame ? 1.0f : Time().deltaTime;
  _targetPitch += in->look.y * RotationSpeed * multiplier;
  _rotationVelocity = in->look.x * RotationSpeed * multiplier;
  if (_targetPitch < -360.0f) _targetPitch += 360.0f;
  if (_targetPitch > 360.0f) _targetPitch -= 360.0f;
  // Bounds from scene data may cross: not std::clamp, which requires them ordered.
  if (_targetPitch < BottomClamp) _targetPitch = BottomClamp;
  // Applied last, so TopClamp wins when the bounds cross.
  if (_targetPitch > TopClamp) _targetPitch = TopClamp;
  if (SceneNode* target = CameraTarget.Get())
    target->transform().SetLocalRotation(glm::angleAxis(glm::radians(_targetPitch), glm::vec3(1, 0, 0)));
  // Yaw turns the whole capsule while pitch stays on the camera target, so looking up or down does
  // not tilt the directions that Move walks along.
  transform().Rotate(glm::vec3(0, 1, 0), _rotationVelocity, Space::Self);
}

}  // namespace solvane
