#pragma once
// "More games": opens the store page of the promoted game.

#include "platform/scene/engine.h"

namespace solvane {

class PromotionButton : public Behaviour {
  SOLVANE_COMPONENT(PromotionButton, Behaviour)

  void ClickPromotionButton();
};

}  // namespace solvane
