#pragma once
// The shop's relay to the confirmation popup: the shop entries fill the popup
// through the scene object named "ShopManager", each call a single forward.

#include <string>
#include <string_view>

#include "platform/scene/engine.h"

namespace solvane {

class PopUp;
class ShopItem;

class ShopManager : public Behaviour {
  SOLVANE_COMPONENT(ShopManager, Behaviour)

  Ref<class PopUp> PopUp;

  void setItem(const Ref<ShopItem>& Item);
  void setPopUpState(const std::string& state);
  void setYesButtonText(const std::string& text);
  void setNoButtonText(const std::string& text);
  void setMessageText(const std::string& text);

 private:
  solvane::PopUp* Target() const;
};

}  // namespace solvane
