#pragma once
// The per-player input state of the mini-app scenes: what the player asks for
// this frame. Filled by PlayerInput on the same node; read and partly cleared
// by the controllers (a controller clears `jump` in the air and `shoot` after
// one shot).

#include <glm/glm.hpp>

#include "platform/scene/engine.h"

namespace solvane::input {

class StarterAssetsInputs : public Behaviour {
  SOLVANE_COMPONENT(StarterAssetsInputs, Behaviour)

  glm::vec2 move{0};  // x strafe, y forward, each -1..1
  glm::vec2 look{0};  // x yaw, y pitch (positive tilts the view down); per frame for mouse
  bool jump = false;
  bool sprint = false;
  bool shoot = false;
  bool analogMovement = false;  // the length of `move` scales the speed
  bool cursorLocked = true;
  bool cursorInputForLook = true;

  void MoveInput(glm::vec2 value) { move = value; }
  void LookInput(glm::vec2 value) { look = value; }
  void JumpInput(bool value) { jump = value; }
  void SprintInput(bool value) { sprint = value; }
  void ShootInput(bool value) { shoot = value; }
};

}  // namespace solvane::input
