#pragma once
// On the progress slider: tells the meditation manager while the user drags
// it, so that the playback does not move the slider under the finger.

#include "platform/ui/pointer_events.h"
#include "scenes/meditation/meditation_scene_manager.h"

namespace solvane {

class SliderDragHandler : public Behaviour, public ui::IBeginDragHandler, public ui::IEndDragHandler {
  SOLVANE_COMPONENT(SliderDragHandler, Behaviour)

  Ref<MeditationSceneManager> meditationSceneManager;

  void OnBeginDrag(const ui::PointerEventData& e) override;
  void OnEndDrag(const ui::PointerEventData& e) override;
};

}  // namespace solvane
