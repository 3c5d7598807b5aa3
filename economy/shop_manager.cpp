/*
 * Forwards what a shop entry wants to show to the popup linked in the scene. Each setter looks the
 * popup up again through Target, and when there is none the error is logged and the value dropped,
 * so callers need no check of their own.
 */
#include "economy/shop_manager.h"

#include "economy/pop_up.h"
#include "platform/core/log.h"

namespace solvane {

SOLVANE_REGISTER(ShopManager) {
  using M = ShopManager;
  t.Field("PopUp", &M::PopUp);
  t.Method("setPopUpState", &M::setPopUpState);
  t.Method("setYesButtonText", &M::setYesButtonText);
  t.Method("setNoButtonText", &M::setNoButtonText);
  t.Method("setMessageText", &M::setMessageText);
}

solvane::PopUp* ShopManager::Target() const {
  auto* popup = PopUp.Get();
  if (!popup) Log::Error("ShopManager: no PopUp on the popup object of '{}'", node().path());
  return popup;
}

// The item and state are written straight into the popup's fields, while the three texts go
// through its own setters.
void ShopManager::setItem(const Ref<ShopItem>& Item) {
  if (auto* popup = Target()) popup->Item = Item;
}

void ShopManager::setPopUpState(const std::string& state) {
  if (auto* popup = Target()) popup->state = state;
}

void ShopManager::setYesButtonText(const std::string& text) {
  if (auto* popup = Target()) popup->setYesButtonText(text);
}

void ShopManager::setNoButtonText(const std::string& text) {
  if (auto* popup = Target()) popup->setNoButtonText(text);
}

void ShopManager::setMessageText(const std::string& text) {
  if (auto* popup = Target()) popup->setMessageText(text);
}

}  // namespace solvane
