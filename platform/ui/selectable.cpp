/*
 * Works out a control's state, fades its graphic's tint to that state's colour, and runs a
 * button's click. Update polls the state each frame instead of being told of changes, and fades
 * from from_ to to_ by elapsed_. OnEnable and Submit set those same three fields to skip the fade
 * or to start one from the pressed colour. Clicks and Submit both end in Button::Press.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

SOLVANE_RECORD(SelectableColorBlock) {
  r.Field("normalColor", &SelectableColorBlock::normalColor);
  r.Field("highlightedColor", &SelectableColorBlock::highlightedColor);
  r.Field("pressedColor", &SelectableColorBlock::pressedColor);
  r.Field("selectedColor", &SelectableColorBlock::selectedColor);
  r.Field("disabledColor", &SelectableColorBlock::disabledColor);
  r.Field("colorMultiplier", &SelectableColorBlock::colorMultiplier);
  r.Field("fadeDuration", &SelectableColorBlock::fadeDuration);
}

namespace solvane::ui {

SOLVANE_REGISTER(Selectable) {
  t.Field("interactable", &Selectable::interactable);
  t.Field("navigable", &Selectable::navigable);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("colors", &Selectable::colors);
}

SOLVANE_REGISTER(Button) {
  t.Field("onClick", &Button::onClick);
  t.Method("Press", &Button::Press);
}

const char* SelectionStateName(SelectionState state) {
  switch (state) {
    case SelectionState::Normal:
      return "Normal";
    case SelectionState::Highlighted:
      return "Highlighted";
    case SelectionState::Pressed:
      return "Pressed";
    case SelectionState::Selected:
      return "Selected";
    case SelectionState::Disabled:
      // Disabled shares the final return with any value outside the enum.
      break;
  }
  return "Disabled";
}

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(node()); }

SelectionState Selectable::currentSelectionState() const {
  // Tested before the event system is looked up, so a control reads as Disabled even when there is
  // none.
  if (!IsInteractable()) return SelectionState::Disabled;
  const EventSystem* es = EventSystem::lastUpdated();
  if (!es) return SelectionState::Normal;
  if (es->IsPressing(node())) return SelectionState::Pressed;
  if (es->focusShown() && es->selected() == this) return SelectionState::Selected;
  if (es->IsHovering(node())) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::StateColor(SelectionState state) const {
  Color c = colors.normalColor;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors.pressedColor;
      break;
    case SelectionState::Selected:
      c = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      c = colors.disabledColor;
      break;
  }
  // A multiplier that is not finite counts as 1 and a negative one as 0. Colour channels may pass
  // 1 but alpha may not: at multiplier 2 the default disabled colour gives 1.56 for red and 1 for
  // alpha.
  const float m = std::isfinite(colors.colorMultiplier) ? std::max(0.0f, colors.colorMultiplier) : 1.0f;
  auto scaled = [&](float v) { return std::isfinite(v) ? std::max(0.0f, v * m) : 1.0f; };
  return {scaled(c.r), scaled(c.g), scaled(c.b), std::min(1.0f, scaled(c.a))};
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::ShowTint(Color c) {
  if (Graphic* g = TargetGraphic()) g->tint = c;
}

void Selectable::OnEnable() {
  // A control shown again starts in its present state, not fading from the one it was hidden in.
  from_ = to_ = StateColor(currentSelectionState());
  // Marks the fade as finished, so the next Update does not replay it.
  elapsed_ = colors.fadeDuration;
  ShowTint(to_);
}

void Selectable::Update() {
  const Color target = StateColor(currentSelectionState());
  // Colours are compared, not states: editing the current state's colour starts a fade, and moving
  // between states of equal colour does not.
  if (!(target == to_)) {
    Graphic* g = TargetGraphic();
    // Starting from the tint on show keeps a fade that is interrupted halfway from jumping.
    from_ = g ? g->tint : to_;
    to_ = target;
    elapsed_ = 0;
  }
  elapsed_ += Time().unscaledDeltaTime;
  const float d = colors.fadeDuration;
  // Written as !(d > 0) so that zero, negative and NaN durations all finish at once. With 0.1,
  // after 0.025 seconds t is 0.25, and a channel going from 1 to 1.22 shows 1.055.
  const float t = !(d > 0) ? 1.0f : std::min(1.0f, elapsed_ / d);
  auto mix = [t](float a, float b) { return t >= 1 ? b : a + (b - a) * t; };
  ShowTint({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b), mix(from_.a, to_.a)});
}

void Selectable::Submit() {
  if (!IsActive() || !IsInteractable()) return;
  // Start from the pressed colour; Update fades back to the present state's.
  from_ = StateColor(SelectionState::Pressed);
  to_ = StateColor(currentSelectionState());
  elapsed_ = 0;
  ShowTint(from_);
  // Called last, when the fade is already set up, since a handler may change the control.
  OnSubmit();
}

void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button == 0) Press();
}

void Button::Press() {
  // Checked here as well because clicks and direct calls do not pass through Submit.
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace solvane::ui
