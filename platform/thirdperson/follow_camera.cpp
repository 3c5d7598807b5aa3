#include "platform/thirdperson/follow_camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/thirdperson/third_person_controller.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"

namespace solvane::thirdperson {

SOLVANE_REGISTER(FollowCamera) {
  t.Field("target", &FollowCamera::target);
  t.Field("camera", &FollowCamera::camera);
  t.Field("pivotHeight", &FollowCamera::pivotHeight);
  t.Field("shoulderOffset", &FollowCamera::shoulderOffset);
  t.Field("cameraDistance", &FollowCamera::cameraDistance);
  t.Field("collisionMask", &FollowCamera::collisionMask);
  t.Field("collisionRadius", &FollowCamera::collisionRadius);
}

void FollowCamera::LateUpdate() { Follow(); }

float FollowCamera::Clearance() const {
  float reach = collisionRadius;
  if (const Camera* cam = camera.Get()) {
    // The near plane's corners: a camera nearer a wall than they reach shows
    // the wall's inside. In the viewer the lenses see wider, and the head may
    // turn the camera any way, so the reach is a sphere's.
    const float nearPlane = std::max(0.0f, cam->nearClipPlane);
    float tanX, tanY;
    if (xr::StereoActive()) {
      tanX = tanY = std::tan(glm::radians(viewer::Viewer::Shared().deviceParams().fieldOfView));
    } else {
      tanY = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
      const float aspect = cam->aspect();
      tanX = tanY * (std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f);
    }
    // With a margin: the points the pull-in checks around the sphere leave
    // gaps up to about a tenth of its radius.
    reach = std::max(reach, 1.25f * nearPlane * std::sqrt(1 + tanX * tanX + tanY * tanY));
  }
  return reach;
}

void FollowCamera::Follow() {
  ThirdPersonController* tpc = target.Get();
  if (!tpc) return;
  const glm::quat turn = EulerToQuat({tpc->cameraPitch(), tpc->cameraYaw(), 0});
  const glm::vec3 pivot = tpc->transform().position() + glm::vec3(0, pivotHeight, 0);
  const glm::vec3 back = turn * glm::vec3(0, 0, -1);
  const float clearance = Clearance();
  const int mask = collisionMask.value;
  const auto ignore = QueryTriggerInteraction::Ignore;
  // The sphere the near plane sweeps must be clear, seen from the pivot,
  // inside the character, where no wall can be: a ray that starts inside a
  // wall does not see it (the shoulder pressed into one showed the wall's
  // inside and the void behind it). Points spread evenly round the sphere
  // stand for it, just inside it, so that a wall the pull-in left it touching
  // counts as clear; the 26 of a cube's faces, edges and corners left gaps a
  // box's edge could reach into at a 4:3 screen's corners.
  static const std::array<glm::vec3, 96> kAround = [] {
    std::array<glm::vec3, 96> out{};
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (size_t i = 0; i < out.size(); ++i) {
      const float y = 1 - 2 * (float(i) + 0.5f) / float(out.size());
      const float r = std::sqrt(std::max(0.0f, 1 - y * y));
      out[i] = {r * std::cos(golden * float(i)), y, r * std::sin(golden * float(i))};
    }
    return out;
  }();
  auto clear = [&](const glm::vec3& at) {
    for (const glm::vec3& direction : kAround) {
      const glm::vec3 to = at + direction * (clearance * 0.98f) - pivot;
      const float length = glm::length(to);
      if (length > 1e-5f && Physics::Raycast(pivot, to / length, length, mask, ignore)) return false;
    }
    return true;
  };
  const float step = std::max(0.02f, clearance * 0.25f);
  // Out to the shoulder as far as a wall there lets it go, then back.
  glm::vec3 shoulder = pivot + turn * shoulderOffset;
  if (const glm::vec3 out = shoulder - pivot; glm::length(out) > 1e-5f) {
    const float length = glm::length(out);
    if (auto hit = Physics::Raycast(pivot, out / length, length + clearance, mask, ignore))
      shoulder = pivot + out / length * std::max(0.0f, hit->distance - clearance);
    while (!clear(shoulder) && glm::distance(shoulder, pivot) > step)
      shoulder += glm::normalize(pivot - shoulder) * step;
  }
  float distance = std::max(0.0f, cameraDistance);
  if (distance > 0) {
    if (auto hit = Physics::Raycast(shoulder, back, distance + clearance, mask, ignore))
      distance = std::max(0.0f, hit->distance - clearance);
  }
  glm::vec3 place = shoulder + back * distance;
  while (distance > 0 && !clear(place)) {
    distance = std::max(0.0f, distance - step);
    place = shoulder + back * distance;
  }
  transform().SetPositionAndRotation(place, turn);
  if (Camera* cam = camera.Get()) {
    const bool stereo = xr::StereoActive();
    cam->followHead = stereo;
    if (!stereo) cam->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
}

}  // namespace solvane::thirdperson
