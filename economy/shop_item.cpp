/*
 * Runs one shop entry from its first display to its purchase. Start gathers the scene links,
 * prices, lock state and icon; Buy then opens the item's settings if it is unlocked, purchases at
 * once in single-app mode, or fills the popup through the relay and shows it. DoBuy takes the
 * payment and stores the unlock flag as one step that is rolled back if the save fails. The
 * unlocked field, the stored flag and the lock overlay must agree, so DoBuy changes the field and
 * overlay only after the save succeeds.
 */
#include "economy/shop_item.h"

#include <fmt/format.h>

#include <variant>

#include "economy/shop_manager.h"
#include "game/wallet.h"
#include "game/pref_keys.h"
#include "hub/start_scene_manager.h"
#include "hub/start_scene_menu.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/node_lookup.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/selectable.h"

namespace solvane {

SOLVANE_REGISTER(ShopItem) {
  using M = ShopItem;
  t.Field("coinsCost", &M::coinsCost);
  t.Field("diamondsCost", &M::diamondsCost);
  t.Field("itemName", &M::itemName);
  t.Field("StartSceneManager", &M::StartSceneManager);
  t.Field("StartSceneMenu", &M::StartSceneMenu);
  t.Field("ShopManager", &M::ShopManager);
  t.Field("firebaseSetup", &M::firebaseSetup);
  t.Field("unlocked", &M::unlocked);
  t.Field("lockObjectName", &M::lockObjectName);
  t.Field("lockObject", &M::lockObject);
  t.Field("button", &M::button);
  t.Field("itemIcon", &M::itemIcon);
  t.Field("CoinsText", &M::CoinsText);
  t.Field("DiamondsText", &M::DiamondsText);
  t.Field("coinsText", &M::coinsText);
  t.Field("diamondsText", &M::diamondsText);
  t.Method("Buy", &M::Buy);
  t.Method("DoBuy", &M::DoBuy);
  t.Method("RewardeAdShow", &M::RewardeAdShow);
  t.Method("NoButton", &M::NoButton);
}

// The key is built from itemName, so renaming an item detaches it from a purchase already stored
// under the old name.
std::string ShopItem::unlockKey() const { return itemName + keys::kItemUnlockedSuffix; }

void ShopItem::Start() {
  Engine& engine = Engine::Current();
  firebaseSetup = Link<AnalyticsEvents>::Find();
  // The member ShopManager hides the class of the same name here, hence the word class in the
  // template argument; solvane:: serves the same purpose for StartSceneManager below.
  ShopManager = ComponentOn<class ShopManager>(FindNamedNode("ShopManager"));
  button = GetComponent<ui::Button>();
  itemIcon = GetComponent<ui::Image>();
  lockObject = node().FindChild(lockObjectName);

  ShowPrice(CoinsText, coinsText, coinsCost, "CoinsText");
  ShowPrice(DiamondsText, diamondsText, diamondsCost, "DiamondsText");

  // A stored 1 can only switch the entry to unlocked. A missing key or another value leaves the
  // field as it was, so an entry set as unlocked beforehand stays so.
  if (engine.prefs()->GetInt(unlockKey(), 0) == 1) unlocked = true;
  if (SceneNode* lock = lockObject.Get()) lock->SetActive(!unlocked);

  if (const solvane::StartSceneManager* manager = Manager()) {
    auto icon = manager->CheckAppDetails(itemName, "AppIcon");
    // The detail may be absent or hold another type; both give a null sprite, and the image path
    // is then cleared. The pointer looks into icon, so icon has to outlive its use.
    const AssetRef* sprite = icon ? std::get_if<AssetRef>(&*icon) : nullptr;
    if (ui::Image* image = itemIcon.Get()) image->sprite = sprite ? sprite->path : std::string();
  }
}

// The label reference is filled only if the node exists and carries a label; otherwise the miss is
// logged under the name in what and Start carries on with the rest.
void ShopItem::ShowPrice(const Ref<SceneNode>& labelNode, Ref<ui::Label>& label, int price,
                         const char* what) {
  SceneNode* n = labelNode.Get();
  if (!n) {
    Log::Info("Missing {} SceneNode for object {}", what, node().name());
    return;
  }
  label = n->GetComponent<ui::Label>();
  if (!label) {
    Log::Info("Missing RichLabel component in {} SceneNode for object {}", what, node().name());
    return;
  }
  ui::SetText(label, std::to_string(price));
}

solvane::StartSceneManager* ShopItem::Manager() const {
  return ComponentOn<solvane::StartSceneManager>(StartSceneManager);
}

void ShopItem::ChangeMenuState(const std::string& state) const {
  if (auto* menu = StartSceneMenu.Get())
    menu->ChangeState(state);
  else
    Log::Error("ShopItem: no StartSceneMenu to show '{}' for {}", state, itemName);
}

// An unlocked item leaves before any wallet or popup work. For a locked one the checks run from
// scene links to mode to balances, and each failed link returns before the menu changes, so no
// half-filled popup is opened.
void ShopItem::Buy() {
  if (unlocked) {
    Log::Info("Item is already unlocked.");
    Log::Info("Activate item settings");
    if (solvane::StartSceneManager* manager = Manager()) manager->currentItem = itemName;
    ChangeMenuState("ItemSettings");
    return;
  }

  const Wallet wallet = Wallet::Current();
  int coins = wallet.Balance(Currency::Coins);
  int diamonds = wallet.Balance(Currency::Diamonds);
  // Tested apart from Manager() so that the log tells a missing scene object from an object
  // without the component.
  if (!StartSceneManager.Get()) {
    Log::Error(
        "Obiekt StartSceneManager nie został znaleziony na scenie. Upewnij się, że jest przypisany w "
        "inspektorze.");
    return;
  }
  solvane::StartSceneManager* manager = Manager();
  if (!manager) {
    Log::Error(
        "Nie można znaleźć skryptu StartSceneManager na obiekcie StartSceneManager. Upewnij się, że skrypt "
        "jest dołączony do tego obiektu.");
    return;
  }
  // Only 1 purchases directly and returns. 0 goes on to the popup, and so does an unexpected value
  // once its error is logged.
  switch (manager->IsSingleVRSolvaneAppKey) {
    case 0:
      Log::Info("Aplikacja nie jest ustawiona jako Single VR Solvane App.");
      break;
    case 1:
      Log::Info(
          "Aplikacja jest ustawiona jako Single VR Solvane App. Ustawianie kosztów na dostępne wartości.");
      coins = coinsCost;
      diamonds = diamondsCost;
      Log::Info("Dostępne monety ustawione na: {}", coins);
      Log::Info("Dostępne diamenty ustawione na: {}", diamonds);
      DoBuy();
      // The purchase is made; a question after it could only charge the player twice.
      return;
    default:
      Log::Error("Nieprawidłowa wartość dla IsSingleVRSolvaneAppKey. Oczekiwano 0 lub 1.");
      break;
  }

  auto* relay = ShopManager.Get();
  if (!relay) {
    Log::Error("ShopItem: no ShopManager in the scene to open the popup for {}", itemName);
    return;
  }
  std::string message;
  // One short balance is enough for the video offer: with a price of 5 coins and 2 diamonds, a
  // wallet of 10 and 1 lands here. A balance equal to the price counts as enough.
  if (coins < coinsCost || diamonds < diamondsCost) {
    Log::Info("Not enough coins or diamonds to buy item.");
    relay->setItem(this);
    relay->setPopUpState("video");
    relay->setYesButtonText("Yes");
    relay->setNoButtonText("No");
    message =
        "You have not enough coins or diamonds. Do you want to watch rewarded add to get free coins or "
        "diamonds ?";
  } else {
    Log::Info("Enough money");
    relay->setItem(this);
    relay->setPopUpState("buy");
    relay->setYesButtonText("Yes");
    relay->setNoButtonText("No");
    message = fmt::format("Do you really want to unlock this item (it would cost {} coins and {} diamonds)?",
                          coinsCost, diamondsCost);
  }
  // The popup's item, state and texts are set before the menu switches to it, so it appears with
  // this entry's content.
  relay->setMessageText(message);
  ChangeMenuState("PopUp");
}

void ShopItem::DoBuy() {
  Log::Info("Bought");
  Prefs& prefs = *Engine::Current().prefs();
  Wallet wallet(prefs);
  // The old balances and key are read before anything is spent, because the rollback below needs
  // them.
  const int oldCoins = wallet.Balance(Currency::Coins);
  const int oldDiamonds = wallet.Balance(Currency::Diamonds);
  const bool hadKey = prefs.HasKey(unlockKey());
  const int oldKey = prefs.GetInt(unlockKey(), 0);
  const int coins = wallet.Spend(Currency::Coins, coinsCost);
  const int diamonds = wallet.Spend(Currency::Diamonds, diamondsCost);
  prefs.SetInt(unlockKey(), 1);
  // Saved now, before it is shown: what the player sees bought must be on the disk.
  if (!prefs.Save()) {
    wallet.Restore(Currency::Coins, oldCoins);
    wallet.Restore(Currency::Diamonds, oldDiamonds);
    // A key that did not exist is deleted again rather than written as 0, which puts the store
    // back exactly as it was found.
    if (hadKey)
      prefs.SetInt(unlockKey(), oldKey);
    else
      prefs.DeleteKey(unlockKey());
    Log::Error("ShopItem: the purchase of {} could not be saved; it is undone", itemName);
    TellNotSaved();
    return;
  }
  // The scene manager holds its own copies of the totals. They take the balances returned by
  // Spend, and only after the save, so a failed purchase leaves them untouched.
  if (solvane::StartSceneManager* manager = Manager()) {
    manager->Coins = coins;
    manager->Diamonds = diamonds;
  }
  unlocked = true;
  if (SceneNode* lock = lockObject.Get()) lock->SetActive(false);
  // The purchase is already saved at this point; a missing analytics link costs only the event.
  if (AnalyticsEvents* analytics = firebaseSetup.Get())
    analytics->LogItemBoughtEvent(itemName);
  else
    Log::Error("FirebaseSetup object not found in the scene.");
}

void ShopItem::TellNotSaved() {
  auto* relay = ShopManager.Get();
  if (!relay) return;
  relay->setItem(this);
  // The popup's answer state: the message and OK alone.
  relay->setPopUpState("reward");
  relay->setMessageText(
      "Your progress could not be saved, so this item is not bought and nothing was paid. Free some space "
      "on the device and try again.");
  const auto* menu = StartSceneMenu.Get();
  const SceneNode* shown = menu ? menu->currentState.Get() : nullptr;
  // The popup may already be on screen, since the purchase can start from its question. The state
  // is changed only when something else, or nothing, is shown.
  if (!shown || shown->name() != "PopUp") ChangeMenuState("PopUp");
}

void ShopItem::RewardeAdShow() { Log::Info("Rewarde ad show"); }

void ShopItem::NoButton() {}

}  // namespace solvane
