#pragma once
// A camera: what the renderer draws from. Plain data plus the conversions
// between world, viewport (0..1, origin bottom-left) and screen pixels.

#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/core/ray.h"
#include "platform/scene/component.h"

namespace solvane {

enum class CameraClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
  SOLVANE_COMPONENT(Camera, Component)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  glm::vec4 rect{0, 0, 1, 1};  // viewport x, y, width, height as fractions of the screen
  float depth = 0;             // cameras draw in ascending depth
  // As the main camera, its rotation follows the head (viewer/tracked_pose.h);
  // off for a camera that code aims by itself every frame.
  bool followHead = true;

  // The first enabled camera on an active node tagged "MainCamera"; null when there is none.
  static Camera* main();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to the view space of a right-handed API: x right, y up, looking along -z.
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 projectionMatrix(float aspectRatio) const;

  // Viewport: x, y in 0..1 from the bottom-left; z is the distance in front of the camera.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // Screen: x, y in pixels from the bottom-left of the screen; z as above.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  // Starts on the near plane and points away from the camera through the point (z is ignored).
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;
};

// Mirrors the left-handed world's z so that a right-handed API sees it
// unchanged; this also flips triangle winding (the renderer accounts for it).
glm::mat4 WorldToRightHandedView(const glm::mat4& cameraLocalToWorld);

}  // namespace solvane
