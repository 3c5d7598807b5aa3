#pragma once
// An on/off switch; a click flips it.

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace solvane::ui {

class Toggle : public Selectable, public IPointerClickHandler {
  SOLVANE_COMPONENT(Toggle, Selectable)

  Ref<Graphic> graphic;  // the check mark, shown while on
  EventOf<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

  void Awake() override { ShowGraphic(); }
  void OnPointerClick(const PointerEventData& e) override;

 protected:
  void OnSubmit() override { SetIsOn(!isOn_); }

 private:
  friend struct ToggleFields;
  void ShowGraphic();
  bool isOn_ = true;
};

}  // namespace solvane::ui
