#pragma once
// Pieces that keep the player's rig together: the capsule turns to the
// head's yaw, followers track a height or a position, and a mouse orbit
// camera for desktop viewing. CameraFollowMouse and TerrainBoundary carry
// settings for the scenes that place them.

#include "platform/core/object.h"
#include "platform/input/input_feed.h"
#include "platform/scene/engine.h"

namespace solvane {

// On the capsule: "forward" for walking is where the head looks.
class PlayerCapsuleRotation : public Behaviour {
  SOLVANE_COMPONENT(PlayerCapsuleRotation, Behaviour)

 public:
  // The component's own switch, apart from the engine's enabled state.
  bool enabled = true;
  Ref<SceneNode> mainCamera;
  float threshold = 0.1f;
  float rotationSpeed = 5.0f;

  void Start() override;
  void FixedUpdate() override;
};

// Keeps its own x and z and takes the followed object's height plus posY.
class UpdatePositionY : public Behaviour {
  SOLVANE_COMPONENT(UpdatePositionY, Behaviour)

 public:
  float posY = 0;
  Ref<SceneNode> capsule;

  void FixedUpdate() override;
};

// Stands where "PlayerCameraRoot" stands: at each physics step, and again
// after each frame's hooks, since the capsule under the root walks every
// frame. Following at physics steps alone shows a 60 Hz walk in steps of 0,
// 1 and 2 frames' motion; interpolating those samples would still judder, as
// they are taken of a capsule that moved at frame times, not at step times.
class UpdateTransformPosition : public Behaviour {
  SOLVANE_COMPONENT(UpdateTransformPosition, Behaviour)

 public:
  Ref<SceneNode> PlayerCameraRoot;

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
};

// Mouse orbit (button 0), pan (button 1) and zoom (button 2), each at a rate
// proportional to the pointer's offset from where the drag began.
class MoveCamera : public Behaviour {
  SOLVANE_COMPONENT(MoveCamera, Behaviour)

 public:
  float turnSpeed = 4.0f;
  float panSpeed = 4.0f;
  float zoomSpeed = 4.0f;
  glm::vec3 mouseOrigin{0};
  bool isRotating = false;
  bool isPanning = false;
  bool isZooming = false;

  void Update() override;
};

class CameraFollowMouse : public Behaviour {
  SOLVANE_COMPONENT(CameraFollowMouse, Behaviour)

 public:
  float sensitivity = 5.0f;
  int modifierKey = int(input::Key::LeftAlt);
  bool isRotating = false;
  float rotationX = 0;
  float rotationY = 0;

  void Start() override;
};

// The walls' settings of a terrain's edge; the walls themselves are scene data.
class TerrainBoundary : public Behaviour {
  SOLVANE_COMPONENT(TerrainBoundary, Behaviour)

 public:
  float boundaryOffset = 10.0f;
  float wallHeight = 10.0f;
  float wallThickness = 1.0f;
};

}  // namespace solvane
