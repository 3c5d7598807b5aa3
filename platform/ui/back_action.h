#pragma once
// Marks a button as its dialog's way back (its No, Close, Later or Back). On
// a desktop, Escape and the gamepad's B are Back: the event system presses
// the back button of the topmost dialog, the one a click would reach now
// (shown, interactable, not covered by another panel). With none in reach
// Back does nothing.

#include <vector>

#include "platform/scene/engine.h"

namespace solvane::ui {

class Button;

class BackAction : public Component {
  SOLVANE_COMPONENT(BackAction, Component)
};

// The back button that Back presses now, or null: of the marked buttons a click
// would reach, the one drawn last (the topmost).
Button* CurrentBackButton(const Engine& engine);

}  // namespace solvane::ui
