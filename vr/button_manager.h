#pragma once
// One button of a yes/no switch of the settings panel: stores its value under
// the switch's preference key and highlights the button that matches the
// stored value. And the switch, which refreshes both of its buttons.

#include <optional>
#include <string>

#include "platform/core/color.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace ui {
class Button;
}

class ButtonManager : public Behaviour {
  SOLVANE_COMPONENT(ButtonManager, Behaviour)

  Ref<ui::Button> button;
  Color color = Color::White();
  const std::string enabledColor = "#1976D2";
  const std::string disabledColor = "#ffffff";
  bool yesButton = false;
  std::string prefVariableName;
  std::string text;

  void Start() override;
  void OnEnable() override;

  // The click handler: 1 on the yes button, 0 on the no button.
  void setInt(int Value);
  void updateColor();
  void ChangeColor(const std::string& hexColor);
  // "#RRGGBB" (every "#" removed first; characters after the sixth ignored),
  // opaque. Nothing, with an error line, for fewer than six hex digits.
  static std::optional<Color> HexToColor(const std::string& hexColor);
};

class ButtonsManagerWrapper : public Behaviour {
  SOLVANE_COMPONENT(ButtonsManagerWrapper, Behaviour)

  Ref<ButtonManager> ButtonManagerNo;
  Ref<ButtonManager> ButtonManagerYes;

  void Start() override;
  void prefUpdated();
};

}  // namespace solvane
