/*
 * Keeps one on/off value and mirrors it onto a graphic that may be absent. Clicks and submits both
 * flip it through SetIsOn, the path that notifies listeners.
 */
#include "platform/ui/toggle.h"

namespace solvane::ui {

struct ToggleFields {
  static constexpr auto isOn = &Toggle::isOn_;
};

SOLVANE_REGISTER(Toggle) {
  t.Field("isOn", ToggleFields::isOn);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
  t.Method("SetIsOn", &Toggle::SetIsOn);
  t.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::SetIsOn(bool value) {
  // An equal value ends here, so a listener that sets it again cannot loop.
  if (isOn_ == value) return;
  isOn_ = value;
  ShowGraphic();
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace solvane::ui
