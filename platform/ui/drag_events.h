#pragma once
// Drag begin and end of the node it sits on, as wireable events.

#include "platform/scene/engine.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace solvane::ui {

class DragEvents : public Component, public IBeginDragHandler, public IEndDragHandler {
  SOLVANE_COMPONENT(DragEvents, Component)

  Event onBeginDrag;
  Event onEndDrag;

  void OnBeginDrag(const PointerEventData&) override {
    if (isActiveAndEnabled()) onBeginDrag.Invoke();
  }
  void OnEndDrag(const PointerEventData&) override {
    if (isActiveAndEnabled()) onEndDrag.Invoke();
  }
};

}  // namespace solvane::ui
