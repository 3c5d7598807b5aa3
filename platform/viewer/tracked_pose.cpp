#include "platform/viewer/tracked_pose.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"

namespace solvane::viewer {

Camera* TrackedPose::camera() const { return camera_.Get(); }

void TrackedPose::Look(float deltaTime) {
  using input::Input;
  glm::vec2 turn(0);
  // The window feeds deltas with y up: moving the mouse up raises the view.
  if (Input::GetMouseButton(1)) turn += Input::mouseDelta() * kMouseDegreesPerPixel;
  glm::vec2 stick = Input::GetGamepadStick(1);
  if (glm::length(stick) > Input::settings().stickDeadZone)
    turn += stick * kStickDegreesPerSecond * deltaTime;
  if (turn == glm::vec2(0)) return;
  Viewer& viewer = Viewer::Shared();
  // Positive pitch looks down in the engine's convention, so up is negative.
  const float pitch = std::clamp(viewer.headPitch() - turn.y, -kPitchLimit, kPitchLimit);
  viewer.RotateHead(turn.x, pitch - viewer.headPitch());
}

void TrackedPose::Update(float deltaTime) {
  Look(deltaTime);
  // The camera of the last frame while it is still the main one: no search of the scenes each frame.
  Camera* cam = camera_.Get();
  if (!cam || !cam->isActiveAndEnabled() || !cam->node().CompareTag("MainCamera")) cam = Camera::main();
  if (!cam || !cam->followHead) {
    camera_.Reset();
    return;
  }
  Transform& t = cam->transform();
  if (camera_.Get() != cam) {
    camera_ = cam;
    own_ = t.localRotation();
    // A new scene's camera: on the desktop the view starts straight ahead.
    if (!xr::StereoActive()) Viewer::Shared().ResetHead();
  } else if (t.localRotation() != written_) {
    // Code turned the camera since: that is its own rotation now.
    own_ = t.localRotation();
  }
  t.SetLocalRotation(own_ * Viewer::Shared().HeadRotation());
  written_ = t.localRotation();
}

void InstallTrackedPose(Engine& engine) {
  auto pose = std::make_shared<TrackedPose>();
  engine.AddSystem(Stage::Pose, "tracked pose", [pose, &engine] {
    const GameTime& t = engine.time();
    pose->Update(std::min(t.unscaledDeltaTime, t.maximumDeltaTime));
  });
}

}  // namespace solvane::viewer
