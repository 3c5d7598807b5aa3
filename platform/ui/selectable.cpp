#include "platform/ui/selectable.h"

namespace solvane::ui {

SOLVANE_REGISTER(Selectable) { t.Field("interactable", &Selectable::interactable); }

SOLVANE_REGISTER(Button) {
  t.Field("onClick", &Button::onClick);
  t.Method("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button == 0) Press();
}

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace solvane::ui
