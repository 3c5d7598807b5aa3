#pragma once
// The camera that follows a third-person character: on the rig node that
// carries the main camera as a child, it places itself each frame (after
// every each-frame hook) behind the character's shoulder, turned by the
// controller's camera yaw and pitch, and comes closer when a wall stands
// between the character and where it would be, or so near that the camera's
// near plane would reach into it.
//
// Flat, the rig owns the camera's rotation. In the viewer the head turns the
// camera inside the rig (viewer/tracked_pose.h): the rig places the eyes and
// the head looks around from there.

#include <glm/glm.hpp>

#include "platform/scene/engine.h"
#include "platform/scene/layers.h"

namespace solvane {
class Camera;
}

namespace solvane::thirdperson {

class ThirdPersonController;

class FollowCamera : public Behaviour {
  SOLVANE_COMPONENT(FollowCamera, Behaviour)

 public:
  Ref<ThirdPersonController> target;
  Ref<Camera> camera;                       // the camera under the rig
  float pivotHeight = 1.5f;                 // the point looked over, above the character's feet
  glm::vec3 shoulderOffset{0.6f, 0.1f, 0};  // from the pivot, in the camera's frame
  float cameraDistance = 3.0f;              // behind the shoulder
  LayerMask collisionMask{1};               // what pulls the camera in (Default)
  float collisionRadius = 0.2f;             // kept clear of what pulls it in, at least

  // How far the camera keeps from what pulls it in: the collision radius, or
  // more where the camera's near plane reaches further.
  float Clearance() const;
  // Where the camera's rig belongs now (also run after each frame).
  void Follow();
  void LateUpdate() override;
};

}  // namespace solvane::thirdperson
