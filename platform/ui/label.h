#pragma once
// The common base of the plain and the rich-text label, so a field or a helper
// that only sets or reads a label's text can take either kind.

#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace solvane::ui {

class Label : public Graphic {
  SOLVANE_ABSTRACT_COMPONENT(Label, Graphic)

  // A label shows text; it takes no pointer input unless a scene asks for it.
  Label() { raycastTarget = false; }

  std::string text;
};

// Sets the text of a linked label; nothing when the link is empty.
void SetText(const Ref<Label>& label, std::string_view text);

}  // namespace solvane::ui
