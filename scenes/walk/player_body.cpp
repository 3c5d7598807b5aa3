/*
 * Keeps the parts of a walking rig aligned and moves a desktop camera with the mouse. The
 * followers do their work in FixedUpdate: they resolve a held reference, leave the transform alone
 * when it is empty, and otherwise copy the yaw, height or position they track. Two of them look
 * their target up by name in Start, which replaces whatever the scene had assigned. MoveCamera
 * stands apart: it runs per frame in Update and acts on the main camera's pixel size but on its
 * own transform.
 */
#include "scenes/walk/player_body.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace solvane {

SOLVANE_REGISTER(PlayerCapsuleRotation) {
  t.Field("enabled", &PlayerCapsuleRotation::enabled);
  t.Field("mainCamera", &PlayerCapsuleRotation::mainCamera);
  t.Field("threshold", &PlayerCapsuleRotation::threshold);
  t.Field("rotationSpeed", &PlayerCapsuleRotation::rotationSpeed);
}

SOLVANE_REGISTER(UpdatePositionY) {
  t.Field("posY", &UpdatePositionY::posY);
  t.Field("capsule", &UpdatePositionY::capsule);
}

SOLVANE_REGISTER(UpdateTransformPosition) {
  t.Field("PlayerCameraRoot", &UpdateTransformPosition::PlayerCameraRoot);
}

SOLVANE_REGISTER(MoveCamera) {
  t.Field("turnSpeed", &MoveCamera::turnSpeed);
  t.Field("panSpeed", &MoveCamera::panSpeed);
  t.Field("zoomSpeed", &MoveCamera::zoomSpeed);
  t.Field("mouseOrigin", &MoveCamera::mouseOrigin);
  t.Field("isRotating", &MoveCamera::isRotating);
  t.Field("isPanning", &MoveCamera::isPanning);
  t.Field("isZooming", &MoveCamera::isZooming);
}

SOLVANE_REGISTER(CameraFollowMouse) {
  t.Field("sensitivity", &CameraFollowMouse::sensitivity);
  t.Field("modifierKey", &CameraFollowMouse::modifierKey);
  t.Field("isRotating", &CameraFollowMouse::isRotating);
  t.Field("rotationX", &CameraFollowMouse::rotationX);
  t.Field("rotationY", &CameraFollowMouse::rotationY);
}

SOLVANE_REGISTER(TerrainBoundary) {
  t.Field("boundaryOffset", &TerrainBoundary::boundaryOffset);
  t.Field("wallHeight", &TerrainBoundary::wallHeight);
  t.Field("wallThickness", &TerrainBoundary::wallThickness);
}

// ---- PlayerCapsuleRotation -------------------------------------------------------

void PlayerCapsuleRotation::Start() {
  mainCamera = Engine::Current().Find("Main Camera VR");
  Log::Info("THIS SCRIPT RUNS ONLY ON DEVICE");
}

// Compares yaw alone, in degrees, and turns by a fraction of the remaining angle, so the capsule
// eases towards the head and stops adjusting once within threshold.
void PlayerCapsuleRotation::FixedUpdate() {
  if (!enabled) return;
  SceneNode* cam = mainCamera.Get();
  if (!cam) {
    Log::Warning("Main Camera is not set!");
    return;
  }
  const float c = cam->transform().eulerAngles().y;
  const float o = transform().eulerAngles().y;
  // No wrapping: 359 and 1 differ by 358 here; the blend still takes the short way.
  if (std::abs(c - o) <= threshold) return;
  // The fraction to turn in this step: 0.02 s at a speed of 5 gives 0.1, a tenth of what remains.
  // The upper clamp keeps a long step from turning past the target.
  const float t = std::clamp(Time().deltaTime * rotationSpeed, 0.0f, 1.0f);
  // Built from the yaw alone, so the head's pitch and roll never tilt the capsule.
  const glm::quat target = glm::angleAxis(glm::radians(c), glm::vec3(0, 1, 0));
  transform().SetRotation(glm::slerp(transform().rotation(), target, t));
}

// ---- followers -------------------------------------------------------------------------

void UpdatePositionY::FixedUpdate() {
  SceneNode* followed = capsule.Get();
  if (!followed) return;
  glm::vec3 p = transform().position();
  p.y = followed->transform().position().y + posY;
  transform().SetPosition(p);
}

void UpdateTransformPosition::Start() { PlayerCameraRoot = Engine::Current().Find("PlayerCameraRoot"); }

void UpdateTransformPosition::FixedUpdate() {
  if (SceneNode* root = PlayerCameraRoot.Get()) transform().SetPosition(root->transform().position());
}

void UpdateTransformPosition::LateUpdate() { FixedUpdate(); }

// ---- MoveCamera ----------------------------------------------------------------------

void MoveCamera::Update() {
  using input::Input;
  const glm::vec2 pointer = Input::mousePosition();
  const glm::vec3 here(pointer, 0);
  // The three drags share one origin, so pressing a second button during a drag restarts the
  // offset of both from here.
  if (Input::GetMouseButtonDown(0)) {
    mouseOrigin = here;
    isRotating = true;
  }
  if (Input::GetMouseButtonDown(1)) {
    mouseOrigin = here;
    isPanning = true;
  }
  if (Input::GetMouseButtonDown(2)) {
    mouseOrigin = here;
    isZooming = true;
  }
  if (!Input::GetMouseButton(0)) isRotating = false;
  if (!Input::GetMouseButton(1)) isPanning = false;
  if (!Input::GetMouseButton(2)) isZooming = false;
  if (!isRotating && !isPanning && !isZooming) return;

  Camera* cam = Camera::main();
  if (!cam) return;
  // At least 1, so that a camera without pixels does not cause a division by zero.
  const float w = float(std::max(1, cam->pixelWidth()));
  const float h = float(std::max(1, cam->pixelHeight()));
  // The origin is not advanced during a drag, so the motion goes on while the pointer rests away
  // from it. With a width of 1280, an offset of 320 pixels gives v.x = 0.25, which at a turnSpeed
  // of 4 is a yaw of 1 in each frame.
  const glm::vec3 d = here - mouseOrigin;
  const glm::vec2 v(d.x / w, d.y / h);
  Transform& t = transform();
  if (isRotating) {
    // The pivot is the object's own position, so it turns in place. Pitch goes about its own right
    // axis and yaw about the world's up, which keeps the horizon level.
    t.RotateAround(t.position(), t.right(), -v.y * turnSpeed);
    t.RotateAround(t.position(), glm::vec3(0, 1, 0), v.x * turnSpeed);
  }
  if (isPanning) t.Translate(glm::vec3(v.x * panSpeed, v.y * panSpeed, 0), Space::Self);
  if (isZooming) t.Translate(v.y * zoomSpeed * t.forward(), Space::World);
}

void CameraFollowMouse::Start() { Log::Info("THIS SCRIPT RUN ONLY IN EDITOR WHEN HOLDING ALT KEY"); }

}  // namespace solvane
