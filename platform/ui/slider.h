#pragma once
// A value between minValue and maxValue, set by code or by pressing and
// dragging along the control (left to right).

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace solvane::ui {

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
  SOLVANE_COMPONENT(Slider, Selectable)

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;    // stretched from the left up to the value
  Ref<RectTransform> handleRect;  // placed at the value
  EventOf<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds for whole numbers), then raises onValueChanged once if
  // the value changed; an unchanged value raises nothing.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  void Awake() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  friend struct SliderFields;
  bool Store(float value);  // true when the value changed
  void UpdateVisuals();
  void SetFromPointer(glm::vec2 position);
  float value_ = 0;
};

}  // namespace solvane::ui
