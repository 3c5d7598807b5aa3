/*
 * Registers the label's text for scene data and sets it through a link.
 */
#include "platform/ui/label.h"

namespace solvane::ui {

SOLVANE_REGISTER(Label) { t.Field("text", &Label::text); }

void SetText(const Ref<Label>& label, std::string_view text) {
  if (Label* l = label.Get()) l->text = text;
}

}  // namespace solvane::ui
