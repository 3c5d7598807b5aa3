#include "platform/thirdperson/follow_camera.h"

#include <algorithm>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/thirdperson/third_person_controller.h"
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

void FollowCamera::Follow() {
  ThirdPersonController* tpc = target.Get();
  if (!tpc) return;
  const glm::quat turn = EulerToQuat({tpc->cameraPitch(), tpc->cameraYaw(), 0});
  const glm::vec3 pivot = tpc->transform().position() + glm::vec3(0, pivotHeight, 0);
  const glm::vec3 shoulder = pivot + turn * shoulderOffset;
  const glm::vec3 back = turn * glm::vec3(0, 0, -1);
  float distance = std::max(0.0f, cameraDistance);
  if (distance > 0) {
    if (auto hit = Physics::Raycast(shoulder, back, distance + collisionRadius, collisionMask.value,
                                    QueryTriggerInteraction::Ignore))
      distance = std::max(0.0f, hit->distance - collisionRadius);
  }
  transform().SetPositionAndRotation(shoulder + back * distance, turn);
  if (Camera* cam = camera.Get()) {
    const bool stereo = xr::StereoActive();
    cam->followHead = stereo;
    if (!stereo) cam->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
}

}  // namespace solvane::thirdperson
