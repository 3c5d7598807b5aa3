#pragma once
// Controls the player acts on: the Selectable base (interactable or not) and
// the Button.

#include "platform/scene/engine.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace solvane::ui {

class Selectable : public Component {
  SOLVANE_ABSTRACT_COMPONENT(Selectable, Component)

  bool interactable = true;

  // Enabled on an active node.
  bool IsActive() const { return isActiveAndEnabled(); }
  bool IsInteractable() const { return interactable; }
};

class Button : public Selectable, public IPointerClickHandler {
  SOLVANE_COMPONENT(Button, Selectable)

  Event onClick;

  void OnPointerClick(const PointerEventData& e) override;
  // Runs onClick as a click would; ignored on a hidden or non-interactable button.
  void Press();
};

}  // namespace solvane::ui
