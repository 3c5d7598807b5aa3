#pragma once
// A choice of one option from a list. A click opens the list (a panel of item
// buttons on top of the canvas); choosing an item sets `value` and closes it.

#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace solvane::ui {

struct OptionData {
  std::string text;
  std::string image;  // sprite asset path, may be empty
};

class Dropdown : public Selectable, public IPointerClickHandler {
  SOLVANE_COMPONENT(Dropdown, Selectable)

  std::vector<OptionData> options;
  Ref<Text> captionText;  // shows the chosen option's text
  float itemHeight = 30;  // canvas units
  EventOf<int> onValueChanged;

  int value() const { return value_; }
  // Clamps to the options; raises onValueChanged when the index changes.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

  void Show();
  void Hide();
  bool isExpanded() const { return static_cast<bool>(list_); }

  void Start() override { RefreshShownValue(); }
  void OnDisable() override { Hide(); }
  void OnPointerClick(const PointerEventData& e) override;

 protected:
  void OnSubmit() override { isExpanded() ? Hide() : Show(); }

 private:
  friend struct DropdownFields;
  bool Store(int index);
  int value_ = 0;
  Ref<SceneNode> list_;
};

}  // namespace solvane::ui

// Records are declared at global scope under a plain name.
using DropdownOptionData = solvane::ui::OptionData;
SOLVANE_DECLARE_RECORD(DropdownOptionData);
