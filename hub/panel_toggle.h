#pragma once
// Shows or hides its own node; for controls such as a panel's close button.

#include "platform/scene/engine.h"

namespace solvane {

class PanelToggle : public Behaviour {
  SOLVANE_COMPONENT(PanelToggle, Behaviour)

  void Show() { node().SetActive(true); }
  void Hide() { node().SetActive(false); }
  void Toggle() { node().SetActive(!node().activeSelf()); }
};

}  // namespace solvane
