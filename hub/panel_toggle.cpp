/*
 * Registers the three visibility methods by name so scene controls can call them.
 */
#include "hub/panel_toggle.h"

namespace solvane {

SOLVANE_REGISTER(PanelToggle) {
  t.Method("Show", &PanelToggle::Show);
  t.Method("Hide", &PanelToggle::Hide);
  t.Method("Toggle", &PanelToggle::Toggle);
}

}  // namespace solvane
