/*
 * Keeps a number within two limits and shows it by moving the anchors of a fill and a handle.
 * Pointer input becomes a 0 to 1 fraction, then a value, and goes through SetValue like a call
 * from code. Store is the gate that limits, rounds and reports a change.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace solvane::ui {

struct SliderFields {
  static constexpr auto value = &Slider::value_;
};

SOLVANE_REGISTER(Slider) {
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("value", SliderFields::value);
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("onValueChanged", &Slider::onValueChanged);
  t.Method("SetValue", &Slider::SetValue);
  t.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

void Slider::Awake() {
  // The registered field writes value_ directly, so a loaded value is limited here, without
  // raising the event. The visuals are updated even if Store changes nothing.
  Store(value_);
  UpdateVisuals();
}

bool Slider::Store(float v) {
  if (std::isnan(v)) return false;
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return false;
  value_ = v;
  return true;
}

void Slider::SetValue(float v) {
  if (!Store(v)) return;
  // Done before the event, so listeners find the control already showing the new value.
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  if (Store(v)) UpdateVisuals();
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  // Works for reversed limits too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return range == 0 ? 0.0f : std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin = {0, 0};
    fill->anchorMax = {n, 1};
  }
  if (RectTransform* handle = handleRect.Get()) {
    // Equal x anchors span no width, so the handle's width comes from its own sizeDelta.
    handle->anchorMin = {n, 0};
    handle->anchorMax = {n, 1};
  }
}

void Slider::SetFromPointer(glm::vec2 position) {
  const Rect r = ScreenRectOf(node());
  if (r.width() <= 0) return;
  SetNormalizedValue(std::clamp((position.x - r.min.x) / r.width(), 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  SetFromPointer(e.position);
}

}  // namespace solvane::ui
