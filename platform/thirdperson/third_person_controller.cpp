/*
 * Each Update first turns look input into the camera's yaw and pitch, then turns move input into a
 * walking speed, a heading and one CharacterController move. The heading outlives the input, so
 * the character slows down along its last direction. The yaw kept here is the walk's reference
 * only when the main camera gives no usable forward direction. Awake must run first, since it
 * fetches the components and sets the starting angles.
 */
#include "platform/thirdperson/third_person_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/actions/player_input.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/render/camera.h"

namespace solvane::thirdperson {

SOLVANE_REGISTER(ThirdPersonController) {
  t.Field("moveSpeed", &ThirdPersonController::moveSpeed);
  t.Field("sprintSpeed", &ThirdPersonController::sprintSpeed);
  t.Field("rotationSmoothTime", &ThirdPersonController::rotationSmoothTime);
  t.Field("speedChangeRate", &ThirdPersonController::speedChangeRate);
  t.Field("gravity", &ThirdPersonController::gravity);
  t.Field("sensitivity", &ThirdPersonController::sensitivity);
  t.Field("rotateOnMove", &ThirdPersonController::rotateOnMove);
  t.Field("maxPitchDown", &ThirdPersonController::maxPitchDown);
  t.Field("maxPitchUp", &ThirdPersonController::maxPitchUp);
  t.Method("SetSensitivity", &ThirdPersonController::SetSensitivity);
  t.Method("SetRotateOnMove", &ThirdPersonController::SetRotateOnMove);
}

namespace {

// The signed shortest turn, within -180..180. From 350 to 10, fmod leaves -340, which becomes 20.
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// The yaw of a direction in degrees: 0 along +z, 90 along +x.
float YawOf(const glm::vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

}  // namespace

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // Unwraps the target next to current, so the result may leave 0..360: from 350 towards 10 it
  // heads for 370.
  target = current + DeltaAngle(current, target);
  smoothTime = std::max(1e-4f, smoothTime);
  if (deltaTime <= 0) return current;
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) and stays between 0 and 1 for any positive x, so a long frame cannot make
  // the spring blow up.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // No overshoot past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

void ThirdPersonController::Awake() {
  controller_ = GetComponent<CharacterController>();
  input_ = GetComponent<input::StarterAssetsInputs>();
  playerInput_ = GetComponent<input::PlayerInput>();
  // The camera starts out looking the way the character faces, and a heading exists before the
  // first input.
  yaw_ = YawOf(transform().forward());
  targetRotation_ = yaw_;
}

void ThirdPersonController::Update() {
  const float dt = Time().deltaTime;
  Look(dt);
  Move(dt);
}

void ThirdPersonController::Look(float deltaTime) {
  const input::StarterAssetsInputs* in = input_.Get();
  if (!in || glm::length(in->look) < 1e-4f) return;
  const input::PlayerInput* pi = playerInput_.Get();
  const bool mouse = !pi || pi->currentControlScheme == input::PlayerInput::kKeyboardMouse;
  // Mouse pixels are already this frame's movement, so only the gamepad's rate is multiplied by
  // the frame time. At sensitivity 1, 20 pixels turn 3 degrees.
  const float scale = (mouse ? kMouseDegreesPerPixel : deltaTime) * sensitivity;
  yaw_ = std::fmod(yaw_ + in->look.x * scale, 360.0f);
  // Positive pitch looks down, hence the upward limit is the negative one: -30..70 by default.
  pitch_ = std::clamp(pitch_ + in->look.y * scale, -maxPitchUp, maxPitchDown);
}

void ThirdPersonController::Move(float deltaTime) {
  CharacterController* cc = controller_.Get();
  if (!cc || !cc->isActiveAndEnabled() || deltaTime <= 0) return;
  const input::StarterAssetsInputs* in = input_.Get();
  const glm::vec2 move = in ? in->move : glm::vec2(0);
  const bool moving = glm::length(move) > 1e-4f;

  float targetSpeed = in && in->sprint ? sprintSpeed : moveSpeed;
  if (!moving) targetSpeed = 0;
  const glm::vec3 v = cc->velocity();
  const float current = glm::length(glm::vec2(v.x, v.z));
  const float magnitude = in && in->analogMovement ? std::min(1.0f, glm::length(move)) : 1.0f;
  const float wanted = targetSpeed * magnitude;
  // Closes a share of the gap each frame: from 0 towards 2 at rate 10 and 0.02 s, the speed
  // becomes 0.4. Within 0.1 it snaps to the wanted speed.
  if (std::abs(current - wanted) > 0.1f)
    speed_ = current + (wanted - current) * std::clamp(deltaTime * speedChangeRate, 0.0f, 1.0f);
  else
    speed_ = wanted;

  if (moving) {
    // The walk is relative to where the camera looks (in the viewer: the head).
    float cameraYaw = yaw_;
    if (Camera* cam = Camera::main()) {
      const glm::vec3 f = cam->transform().forward();
      // A camera looking straight up or down has no horizontal direction, so yaw_ stands in.
      if (glm::length(glm::vec2(f.x, f.z)) > 1e-4f) cameraYaw = YawOf(f);
    }
    // The arguments are x, then y, so forward input (0, 1) adds 0 degrees and right (1, 0) adds
    // 90.
    targetRotation_ = glm::degrees(std::atan2(move.x, move.y)) + cameraYaw;
    if (rotateOnMove) {
      const float yaw = transform().eulerAngles().y;
      const float turned =
          SmoothDampAngle(yaw, targetRotation_, rotationVelocity_, rotationSmoothTime, deltaTime);
      transform().SetRotation(EulerToQuat({0, turned, 0}));
    }
  }

  if (cc->isGrounded() && verticalVelocity_ < 0)
    verticalVelocity_ = -2.0f;  // keeps the capsule pressed to the ground
  else if (verticalVelocity_ > -kTerminalVelocity)
    verticalVelocity_ += gravity * deltaTime;

  // Walks along the target heading, not the body's facing, which may still be turning.
  const glm::vec3 direction = EulerToQuat({0, targetRotation_, 0}) * glm::vec3(0, 0, 1);
  // Without input the speed runs down along the last walk direction.
  const glm::vec3 horizontal = glm::normalize(direction) * (speed_ * deltaTime);
  cc->Move(horizontal + glm::vec3(0, verticalVelocity_ * deltaTime, 0));
}

}  // namespace solvane::thirdperson
