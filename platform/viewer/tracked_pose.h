#pragma once
// The tracked-pose step of the frame (Stage::Pose, right after input): the
// main camera's local rotation follows the head, so every gaze rule, the
// capsule's yaw and the gaze zones read the head from the camera's transform.
//
// The head is the shared viewer's head rotation (device orientation, recentre
// included). On the desktop the same head is turned by dragging with the
// right mouse button and by the gamepad's right stick: mouse up looks up,
// the pitch is held within kPitchLimit. Without stereo, the head starts
// straight ahead whenever the main camera changes (a new scene).
//
// The camera's own rotation (as the scene placed it, or as code last set it)
// stays underneath: local rotation = own rotation * head.

#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"

namespace solvane {
class Camera;
class Engine;
}  // namespace solvane

namespace solvane::viewer {

class TrackedPose {
 public:
  static constexpr float kMouseDegreesPerPixel = 0.2f;
  static constexpr float kStickDegreesPerSecond = 120.0f;
  static constexpr float kPitchLimit = 85.0f;

  // One frame: the desktop look input into the head, then the head into the camera.
  void Update(float deltaTime);
  // The camera the last update turned (null when there was none).
  Camera* camera() const;

 private:
  void Look(float deltaTime);
  Ref<Camera> camera_;
  glm::quat own_{1, 0, 0, 0};      // the camera's rotation under the head
  glm::quat written_{1, 0, 0, 0};  // what the last update wrote
};

// Adds the tracked-pose step to the engine (Stage::Pose).
void InstallTrackedPose(Engine& engine);

}  // namespace solvane::viewer
