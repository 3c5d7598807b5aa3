#pragma once
// Shows one direct child of its node by name and hides the others: the
// simplest wiring target for buttons that switch panels.

#include <string>

#include "platform/scene/engine.h"

namespace solvane::ui {

class PanelSwitcher : public Component {
  SOLVANE_COMPONENT(PanelSwitcher, Component)

  // Shows the direct child named `panel` (inactive ones included) and hides its
  // siblings; an unknown name hides nothing and writes a warning.
  void ShowPanel(std::string panel);
};

}  // namespace solvane::ui
