/*
 * Turns the start and end of a drag on the slider into the manager's isDraggingSlider flag; with
 * an empty manager reference both events change nothing.
 */
#include "scenes/meditation/slider_drag_handler.h"

namespace solvane {

SOLVANE_REGISTER(SliderDragHandler) {
  t.Field("meditationSceneManager", &SliderDragHandler::meditationSceneManager);
}

void SliderDragHandler::OnBeginDrag(const ui::PointerEventData&) {
  if (MeditationSceneManager* m = meditationSceneManager.Get()) m->isDraggingSlider = true;
}

void SliderDragHandler::OnEndDrag(const ui::PointerEventData&) {
  if (MeditationSceneManager* m = meditationSceneManager.Get()) m->isDraggingSlider = false;
}

}  // namespace solvane
