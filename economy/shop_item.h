#pragma once
// An entry of the start scene's shop: a button with an app's icon, its price
// in coins and diamonds, and a lock overlay while the app is locked. A locked
// entry opens the confirmation popup with the purchase question, or with the
// offer of a rewarded top-up when either balance is short; an unlocked one
// becomes the current item and opens the item panel. A purchase unlocks the
// app for good under "<itemName>enabled".

#include <string>

#include "hub/upward_links.h"
#include "platform/scene/engine.h"
#include "platform/scene/link.h"

namespace solvane {

class ShopManager;
class StartSceneManager;
class StartSceneMenu;

namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui

class ShopItem : public Behaviour {
  SOLVANE_COMPONENT(ShopItem, Behaviour)

  int coinsCost = 0;
  int diamondsCost = 0;
  std::string itemName;
  Ref<SceneNode> StartSceneManager;
  Ref<class StartSceneMenu> StartSceneMenu;
  Ref<class ShopManager> ShopManager;
  Link<AnalyticsEvents> firebaseSetup;  // the analytics bridge, with the ads code
  bool unlocked = false;
  std::string lockObjectName = "Lock";
  Ref<SceneNode> lockObject;
  Ref<ui::Button> button;
  Ref<ui::Image> itemIcon;
  Ref<SceneNode> CoinsText;
  Ref<SceneNode> DiamondsText;
  Ref<ui::Label> coinsText;
  Ref<ui::Label> diamondsText;

  void Start() override;

  void Buy();
  // The purchase itself, with no check of the balances.
  void DoBuy();
  void RewardeAdShow();
  void NoButton();

  std::string unlockKey() const;

 private:
  solvane::StartSceneManager* Manager() const;
  void ChangeMenuState(const std::string& state) const;
  // A purchase that could not be saved: the popup says so, with OK.
  void TellNotSaved();
  // The price on the label of `labelNode`, which is kept in `label`.
  void ShowPrice(const Ref<SceneNode>& labelNode, Ref<ui::Label>& label, int price, const char* what);
};

}  // namespace solvane
