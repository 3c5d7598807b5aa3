/*
 * Keeps a yes/no pair of buttons in step with one integer preference. A click reaches setInt,
 * which stores the value and then has the wrapper on the parent node call updateColor on both
 * buttons; each reads the preference again and repaints itself. The stored value is the only link
 * between the two, so both need the same prefVariableName and the write must come before the
 * refresh.
 */
#include "vr/button_manager.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace solvane {

SOLVANE_REGISTER(ButtonManager) {
  using B = ButtonManager;
  t.Field("yesButton", &B::yesButton);
  t.Field("prefVariableName", &B::prefVariableName);
  t.Field("text", &B::text);
  t.Method("setInt", &B::setInt);
  t.Method("updateColor", &B::updateColor);
  t.Method("ChangeColor", &B::ChangeColor);
}

SOLVANE_REGISTER(ButtonsManagerWrapper) { t.Method("prefUpdated", &ButtonsManagerWrapper::prefUpdated); }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> ButtonManager::HexToColor(const std::string& hexColor) {
  std::string digits = hexColor;
  std::erase(digits, '#');
  float rgb[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The length test comes before the index, and a missing digit becomes -1 just like a bad one.
    // "#1976D2" gives 25, 118 and 210 before the division by 255; "#FFF" fails on the second pair.
    const int hi = size_t(2 * i) < digits.size() ? HexDigit(digits[size_t(2 * i)]) : -1;
    const int lo = size_t(2 * i + 1) < digits.size() ? HexDigit(digits[size_t(2 * i + 1)]) : -1;
    if (hi < 0 || lo < 0) {
      Log::Error("ButtonManager: \"{}\" is not a colour, six hexadecimal digits are needed", hexColor);
      return std::nullopt;
    }
    rgb[i] = float(hi * 16 + lo) / 255.0f;
  }
  return Color{rgb[0], rgb[1], rgb[2], 1};
}

void ButtonManager::Start() {
  button = GetComponent<ui::Button>();
  updateColor();
}

void ButtonManager::OnEnable() {
  // Does nothing until Start has stored the button; afterwards, enabling again picks up a value
  // changed in the meantime.
  if (button) updateColor();
}

void ButtonManager::updateColor() {
  ui::Text* label = node().GetComponentInChildren<ui::Text>(true);
  if (label) label->text = text;
  Prefs* prefs = Engine::Current().prefs();
  const int v = prefs ? prefs->GetInt(prefVariableName, 0) : 0;
  // Only 1 counts as yes. With 0, another number, no stored value or no store, the no button is
  // highlighted, so exactly one of a pair is.
  const bool highlighted = (v == 1) == yesButton;
  ChangeColor(highlighted ? enabledColor : disabledColor);
  if (label)
    if (auto c = HexToColor(highlighted ? "#FFFFFF" : "#000000")) label->color = *c;
}

void ButtonManager::ChangeColor(const std::string& hexColor) {
  auto parsed = HexToColor(hexColor);
  // An unreadable colour keeps the previous one.
  if (!parsed) return;
  color = *parsed;
  if (auto* background = GetComponent<ui::Image>()) background->color = color;
}

void ButtonManager::setInt(int Value) {
  if (Prefs* prefs = Engine::Current().prefs()) prefs->SetInt(prefVariableName, Value);
  SceneNode* parent = node().parent();
  auto* wrapper = ComponentOn<ButtonsManagerWrapper>(parent);
  Log::Info("ButtonsManagerWrapper: {}", wrapper ? parent->name() : std::string("none"));
  // Without a wrapper on the direct parent the value is stored but neither button is repainted,
  // this one included.
  if (wrapper) wrapper->prefUpdated();
}

void ButtonsManagerWrapper::Start() {
  ButtonManagerNo = ComponentOn<ButtonManager>(node().FindChild("ButtonManagerNo"));
  ButtonManagerYes = ComponentOn<ButtonManager>(node().FindChild("ButtonManagerYes"));
}

void ButtonsManagerWrapper::prefUpdated() {
  Log::Info("Pref updated");
  // Each handle is checked separately, so one missing button does not stop the other's refresh.
  if (ButtonManager* no = ButtonManagerNo.Get()) no->updateColor();
  if (ButtonManager* yes = ButtonManagerYes.Get()) yes->updateColor();
}

}  // namespace solvane
