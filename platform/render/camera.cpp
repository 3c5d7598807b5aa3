/*
 * Finds the main camera, builds its view and projection matrices, and converts points between
 * world, viewport and screen. Viewport space is the hub: the screen conversions go through it, and
 * the rays are built from a viewport point on the near plane. Going out, a world point passes
 * through the matrices; coming back, it is rebuilt from the field of view and the node's position
 * and rotation, so both paths must use the same aspect and ignore scale.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/screen.h"
#include "platform/scene/engine.h"

namespace solvane {

SOLVANE_REGISTER(Camera) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("rect", &Camera::rect);
  t.Field("depth", &Camera::depth);
  t.Field("followHead", &Camera::followHead);
}

glm::mat4 WorldToRightHandedView(const glm::mat4& cameraLocalToWorld) {
  glm::mat4 localToWorld = cameraLocalToWorld;
  // Only position and rotation count: a scaled camera parent must not distort the view.
  for (int i = 0; i < 3; ++i) localToWorld[i] = glm::vec4(glm::normalize(glm::vec3(localToWorld[i])), 0);
  // Read right to left: the inverse brings a world point into the camera's own space, where
  // forward is +z, then the scale negates z so that forward becomes -z.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(localToWorld);
}

Camera* Camera::main() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  // The first enabled camera on the first tagged node that has one, from the
  // index of tags: no walk of the scenes, no copies.
  for (SceneNode* n : engine->index().WithTag("MainCamera"))
    for (auto& component : n->components())
      if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->enabled()) return c;
  return nullptr;
}

// Rounds to the nearest pixel: half of a 1001 pixel screen gives 501. The minimum of 1 keeps
// aspect() and the screen conversions from dividing by zero.
int Camera::pixelWidth() const { return std::max(1, int(float(Screen::width()) * rect.z + 0.5f)); }
int Camera::pixelHeight() const { return std::max(1, int(float(Screen::height()) * rect.w + 0.5f)); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

glm::mat4 Camera::viewMatrix() const { return WorldToRightHandedView(transform().localToWorldMatrix()); }

glm::mat4 Camera::projectionMatrix() const { return projectionMatrix(aspect()); }

glm::mat4 Camera::projectionMatrix(float aspectRatio) const {
  return glm::perspective(glm::radians(fieldOfView), aspectRatio, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 view = viewMatrix() * glm::vec4(world, 1);
  glm::vec4 clip = projectionMatrix() * view;
  // Here w equals the distance in front of the camera, so it is 0 for a point in the camera's own
  // plane. Behind the camera it is negative and x and y come out mirrored; callers must look at
  // the sign of z.
  float w = clip.w != 0 ? clip.w : 1e-6f;
  return {0.5f * (clip.x / w) + 0.5f, 0.5f * (clip.y / w) + 0.5f, -view.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  // A point at distance z in front of the camera through the viewport point.
  float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // With a 60 degree view, aspect 2 and z 10, the viewport point (1, 0.5) gives x = 1 * 0.577 * 2
  // * 10, about 11.5, and y = 0.
  glm::vec3 local((viewport.x * 2 - 1) * tanHalf * aspect() * viewport.z,
                  (viewport.y * 2 - 1) * tanHalf * viewport.z, viewport.z);
  return transform().position() + transform().rotation() * local;
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
  return {rect.x * float(Screen::width()) + v.x * float(pixelWidth()),
          rect.y * float(Screen::height()) + v.y * float(pixelHeight()), v.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
  // Divides by the same rounded pixel size that ViewportToScreenPoint multiplies by, so the two
  // undo each other.
  return {(s.x - rect.x * float(Screen::width())) / float(pixelWidth()),
          (s.y - rect.y * float(Screen::height())) / float(pixelHeight()), s.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
  // Needs a near plane distance above 0: at 0 this point would coincide with the camera and leave
  // no direction to normalize.
  glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  glm::vec3 origin = transform().position();
  Ray ray;
  ray.origin = onNear;
  ray.direction = glm::normalize(onNear - origin);
  return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace solvane
