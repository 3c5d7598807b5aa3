#pragma once
// The input-actions component: each frame, right after input is sampled, it
// fills the StarterAssetsInputs on its node from its bindings and reports the
// control scheme in use, switching when the other kind of device is used.
//
// Bindings: move = W/A/S/D or the arrows (normalised), or the left stick;
// look = mouse motion with the right button held (pixels per frame), or the
// right stick times `gamepadLookScale` (per second); jump = Space or the south
// button; sprint = left Shift or a left-stick press; shoot = left mouse
// button or the viewer's trigger unless the pointer is on a UI control, right
// trigger or right shoulder.

#include <string>

#include "platform/scene/engine.h"

namespace solvane::input {

class StarterAssetsInputs;

class PlayerInput : public Behaviour {
  SOLVANE_COMPONENT(PlayerInput, Behaviour)

  static constexpr const char* kKeyboardMouse = "KeyboardMouse";
  static constexpr const char* kGamepad = "Gamepad";

  std::string defaultControlScheme = kKeyboardMouse;
  std::string currentControlScheme = kKeyboardMouse;
  bool neverAutoSwitchControlSchemes = false;
  float gamepadLookScale = 120;  // look units per second at full right-stick deflection

  void Awake() override;

  // Runs every live PlayerInput of the engine's scenes (the input system calls it).
  static void UpdateAll(Engine& engine);
  // One frame for this component, from the current input state.
  void Process();

 private:
  bool viewerTriggerWasDown_ = false;
};

}  // namespace solvane::input
