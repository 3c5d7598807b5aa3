#pragma once
// Controls the player acts on: the Selectable base (interactable or not, with
// its colour transitions) and the Button.
//
// A selectable's state is, in this order of precedence: Disabled (not
// interactable, itself or through a CanvasGroup), Pressed (the pointer went
// down on it and is still over it), Selected (it has the keyboard or gamepad
// focus, see EventSystem), Highlighted (the pointer or the gaze is over it),
// else Normal. Each state has a colour; the target graphic (the graphic on
// the control's own node unless another is set) is tinted with it, and a
// change of state fades from the shown tint to the new one over
// `colors.fadeDuration` seconds of unscaled time.

#include "platform/core/color.h"
#include "platform/scene/engine.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace solvane::ui {

class Graphic;

// Tints above 1 brighten: the hub's panels are dark, so the pointer over a
// control lights it up rather than greying it.
struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{1.22f, 1.22f, 1.22f, 1};
  Color pressedColor{0.72f, 0.72f, 0.72f, 1};
  Color selectedColor{1.12f, 1.12f, 1.12f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;  // scales every state colour (above 1 brightens)
  float fadeDuration = 0.1f;  // seconds
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
const char* SelectionStateName(SelectionState state);

class Selectable : public Component {
  SOLVANE_ABSTRACT_COMPONENT(Selectable, Component)

  bool interactable = true;
  // false: the keyboard and gamepad focus pass it by; the pointer and the gaze still press it.
  bool navigable = true;
  Ref<Graphic> targetGraphic;  // empty: the graphic on this node
  ColorBlock colors;

  // Enabled on an active node.
  bool IsActive() const { return isActiveAndEnabled(); }
  // Its own flag and every CanvasGroup over it allow interaction.
  bool IsInteractable() const;

  SelectionState currentSelectionState() const;
  // The tint of a state: its colour times the multiplier; alpha within 0..1.
  Color StateColor(SelectionState state) const;
  Graphic* TargetGraphic() const;

  // What the keyboard's Enter or Space, or the gamepad's A, do to the focused
  // control; shows the pressed colour for a moment, as a click would.
  void Submit();

  void OnEnable() override;
  void Update() override;

 protected:
  virtual void OnSubmit() {}

 private:
  void ShowTint(Color c);
  Color from_ = Color::White(), to_ = Color::White();
  float elapsed_ = 0;
};

class Button : public Selectable, public IPointerClickHandler {
  SOLVANE_COMPONENT(Button, Selectable)

  Event onClick;

  void OnPointerClick(const PointerEventData& e) override;
  // Runs onClick as a click would; ignored on a hidden or non-interactable button.
  void Press();

 protected:
  void OnSubmit() override { Press(); }
};

}  // namespace solvane::ui

// Records are declared at global scope under a plain name.
using SelectableColorBlock = solvane::ui::ColorBlock;
SOLVANE_DECLARE_RECORD(SelectableColorBlock);
