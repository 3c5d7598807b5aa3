/*
 * Registers the begin and end drag events as named fields.
 */
#include "platform/ui/drag_events.h"

namespace solvane::ui {

SOLVANE_REGISTER(DragEvents) {
  t.Field("onBeginDrag", &DragEvents::onBeginDrag);
  t.Field("onEndDrag", &DragEvents::onEndDrag);
}

}  // namespace solvane::ui
