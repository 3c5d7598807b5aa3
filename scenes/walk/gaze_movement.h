#pragma once
// Walking by gaze: the switch that turns the first-person controller's
// auto-move on while the gaze rests on the movement icon, the rigid-body
// walker with the same rule, the icon's colour and visibility, and the
// gaze pointer's visibility.

#include "platform/core/object.h"
#include "platform/scene/engine.h"

namespace solvane {

class Camera;
class Rigidbody;
class SpriteRenderer;
class MeshRenderer;
class FirstPersonController;

// The tag of the object the gaze rests on to walk.
inline constexpr const char* kMovementIconTag = "MovementIcon";

// The object the camera's view ray meets first (unlimited length, default
// layers), or null; shared by the gaze rules below. The gaze rests on solid
// colliders and on the movement icon; other triggers (coins, view zones) are
// volumes it sees through, so walking into one does not stop the walk.
SceneNode* GazeHit(const Camera& camera, glm::vec3* point = nullptr);

// On the camera rig.
class UIActions : public Behaviour {
  SOLVANE_COMPONENT(UIActions, Behaviour)

 public:
  Ref<Camera> mainCamera;
  Ref<SceneNode> PlayerCapsule;
  Ref<FirstPersonController> FPS;
  int gamepadValue = 0;
  int automoveValue = 0;
  bool allowMovement = false;

  void Start() override;
  void FixedUpdate() override;

 private:
  enum class Logged { Nothing, Move, Stop, NoHit };
  Ref<SceneNode> lastGaze_;
  Logged lastLogged_ = Logged::Nothing;
};

// A rigid body that walks along the camera's heading while the gaze rests on the icon.
class CharacterMovement : public Behaviour {
  SOLVANE_COMPONENT(CharacterMovement, Behaviour)

 public:
  float movementSpeed = 5.0f;
  bool allowMovement = false;
  Ref<Rigidbody> rb;
  Ref<Camera> mainCamera;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
};

// Green while walking, red otherwise. The walking state is the rigid-body
// walker's; a scene with none (the first-person rig) shows its gaze switch's.
class MovementIcon : public Behaviour {
  SOLVANE_COMPONENT(MovementIcon, Behaviour)

 public:
  Ref<CharacterMovement> characterMovement;
  Ref<SpriteRenderer> spriteRenderer;

  void Start() override;
  void Update() override;

 private:
  Ref<UIActions> gazeSwitch_;
};

// On the movement icon: after each frame it lies where a look `lookDown`
// degrees below the horizon from `eye`, along its parent's heading, first
// meets something solid, lifted a little off that surface and lying on it.
// So a gaze held at that pitch keeps resting on the icon up and down slopes,
// instead of meeting the rising ground before an icon laid at the feet'
// height. Past `farthest` units ahead (falling ground) it lies on the ground
// below that point.
class MovementIconPlacement : public Behaviour {
  SOLVANE_COMPONENT(MovementIconPlacement, Behaviour)

 public:
  Ref<SceneNode> eye;
  float lookDown = 48.0f;  // degrees
  float farthest = 5.0f;   // units across the ground
  float lift = 0.03f;      // units off the surface

  void LateUpdate() override;
};

// Shows the movement icon only when neither auto-move nor the gamepad is chosen.
class InteractiveManager : public Behaviour {
  SOLVANE_COMPONENT(InteractiveManager, Behaviour)

 public:
  int gamepadValue = 0;
  int automoveValue = 0;
  Ref<SceneNode> MoveIcon;

  void Start() override;
};

// On the gaze pointer's mesh.
class PointerVisibility : public Behaviour {
  SOLVANE_COMPONENT(PointerVisibility, Behaviour)

 public:
  int showpointer = 1;
  Ref<MeshRenderer> meshRenderer;

  void Start() override;
};

}  // namespace solvane
