#pragma once
// The store-rating prompt: shown at the fifth start of the hub and, when it was
// closed then, at the tenth; "Rate" opens the game's store page and ends the
// prompt for good.

#include "platform/scene/engine.h"

namespace solvane {

class RateAppPopup : public Behaviour {
  SOLVANE_COMPONENT(RateAppPopup, Behaviour)

  Ref<SceneNode> popup;
  int showPopupFirstTime = 5;
  int showPopupSecondTime = 10;

  void Start() override;
  void ShowPopup();
  void RatePopClose();
  void RatePopOk();

  int appOpensCount() const { return appOpensCount_; }

 private:
  int appOpensCount_ = 0;
};

}  // namespace solvane
