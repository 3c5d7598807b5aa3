/*
 * Sets up the shop scene and gives the tests short ways to read it. The order is build, change
 * prices or references if needed, then start with stored balances; after that the tests tap
 * entries, press popup buttons and read the result as strings.
 */
#pragma once
// The hub's start scene built in code with the shop: one entry in the main
// view, the popup with its buttons, message and loading indicator, the relay
// inside the popup, the item panel, and the rewarded stand-in as the ad
// controller.

#include <string>

#include "../hub/hub_fixture.h"
#include "economy/item_settings.h"
#include "economy/pop_up.h"
#include "economy/random_generator.h"
#include "economy/shop_item.h"
#include "economy/shop_manager.h"
#include "platform/ui/label.h"
#include "platform/ui/graphic.h"
#include "rewarded_stand_in.h"

namespace solvane::test {

// The raw pointers below are null until BuildShop has run. They refer to nodes and components in
// the engine's scene, so a test that destroys one of those nodes must stop using its pointer.
class ShopFixture : public HubFixture {
 protected:
  // Builds the scene with one entry "Forest" at the given price; nothing
  // starts until the first Step.
  void BuildShop(int coinsCost = 5, int diamondsCost = 1) {
    // Has to come first: the menu's MainView, PopUp and ItemSettings nodes are looked up below and
    // not created here.
    Build("MainView");
    // "Forest" has a title and an icon. "Bare" has neither, for the tests of an incomplete
    // catalogue.
    manager->appList = {
        {"Forest", "Forest", "Quiet Forest", AssetRef(AssetKind::Sprite, "icons/forest.png")},
        {"Bare", "Bare", "", {}},
    };
    mainView = menuNode->FindChild("MainView");

    popupNode = menuNode->FindChild("PopUp");
    popup = popupNode->AddComponent<PopUp>();
    popup->DebugLogComponent = ComponentOn<OverlayLog>(&debugLog->node());
    popup->StartSceneManager = ComponentOn<StartSceneManager>(managerNode);
    popup->StartSceneMenu = ComponentOn<StartSceneMenu>(menuNode);
    yes = ButtonWithLabel(popupNode, "Yes");
    no = ButtonWithLabel(popupNode, "No");
    ok = ButtonWithLabel(popupNode, "OK");
    message = Child(popupNode, "Question")->AddComponent<ui::RichLabel>();
    loadingImg = Child(popupNode, "LoadingImg");
    loadingText = Child(popupNode, "LoadingText");
    popup->YesButton = Ref<SceneNode>(yes);
    popup->NoButton = Ref<SceneNode>(no);
    popup->OkButton = Ref<SceneNode>(ok);
    // The popup gets the node and not the label, as it does for its buttons, so it can show or
    // hide the whole object. Tests read the text through the label.
    popup->TextMessage = Ref<SceneNode>(&message->node());
    popup->LoadingImg = Ref<SceneNode>(loadingImg);
    popup->LoadingText = Ref<SceneNode>(loadingText);
    SceneNode* relayNode = Child(popupNode, "ShopManager");
    // Sits inside the popup's node and is not handed to the entry, which has to find it while the
    // popup is hidden.
    relay = relayNode->AddComponent<ShopManager>();
    relay->PopUp = ComponentOn<PopUp>(popupNode);

    SceneNode* adNode = engine.CreateNode("GoogleAdMobController");
    ads = adNode->AddComponent<RewardedStandIn>();
    ads->PopUp = popup;
    popup->GoogleAdMobController = Link<RewardedAds>::On(adNode);

    SceneNode* panel = menuNode->FindChild("ItemSettings");
    panelTitle = Child(panel, "ItemTitle")->AddComponent<ui::RichLabel>();
    panelIcon = Child(panel, "ItemIcon")->AddComponent<ui::Image>();
    itemSettings = panel->AddComponent<ItemSettings>();
    itemSettings->StartSceneManager = ComponentOn<StartSceneManager>(managerNode);

    // Comes after mainView and the manager references are in place, since the entry takes both.
    item = AddEntry("Forest", coinsCost, diamondsCost);
  }

  // Can also be called after the start: the new entry then starts on the next step. It has no
  // entry in the catalogue unless appList holds its name.
  ShopItem* AddEntry(const std::string& name, int coinsCost, int diamondsCost) {
    SceneNode* n = Child(mainView, name);
    n->AddComponent<ui::Image>();
    n->AddComponent<ui::Button>();
    Child(n, "Lock")->AddComponent<ui::Image>();
    SceneNode* coinsLabel = Child(n, "Coins");
    coinsLabel->AddComponent<ui::RichLabel>();
    SceneNode* diamondsLabel = Child(n, "Diamonds");
    diamondsLabel->AddComponent<ui::RichLabel>();
    auto* entry = n->AddComponent<ShopItem>();
    // Fields can still be set after the component is added, because it starts on a later step.
    entry->coinsCost = coinsCost;
    entry->diamondsCost = diamondsCost;
    entry->itemName = name;
    entry->StartSceneManager = Ref<SceneNode>(managerNode);
    entry->StartSceneMenu = ComponentOn<StartSceneMenu>(menuNode);
    entry->CoinsText = Ref<SceneNode>(coinsLabel);
    entry->DiamondsText = Ref<SceneNode>(diamondsLabel);
    return entry;
  }

  SceneNode* ButtonWithLabel(SceneNode* parent, const std::string& name) {
    SceneNode* b = Child(parent, name);
    b->AddComponent<ui::Button>();
    Child(b, "Text")->AddComponent<ui::Text>();
    return b;
  }

  // Starts everything with these balances in the store.
  void StartWith(int coins, int diamonds) {
    // Written before the first step, so that the components find these balances when they start.
    prefs.SetInt("Coins", coins);
    prefs.SetInt("Diamonds", diamonds);
    engine.Step(0.02f);
    engine.Step(0.02f);
  }

  // Joins the names of the active views, so comparing with "PopUp" also proves that no second view
  // is open; two would read as one longer name.
  std::string Shown() const {
    std::string out;
    for (auto& c : menuNode->children())
      if (c->activeSelf()) out += c->name();
    return out;
  }

  static std::string LabelOf(SceneNode* button) {
    return button->FindChild("Text")->GetComponent<ui::Text>()->text;
  }

  // Goes by the Lock node's active state, unlike the app list items, where the image component is
  // switched.
  bool LockShown(const ShopItem* entry) const { return entry->node().FindChild("Lock")->activeSelf(); }

  // The popup's view as "no yes ok message loading-image loading-text", 1 for shown.
  std::string View() const {
    // The order is fixed by the list. For example, "110100" means No, Yes and the message are
    // shown while OK and both loading parts are hidden.
    std::string out;
    for (SceneNode* n : {no, yes, ok, &message->node(), loadingImg, loadingText})
      out += n->activeSelf() ? '1' : '0';
    return out;
  }

  // Collects from the start of the test. A test that needs the lines of a single tap has to clear
  // it first.
  LogCapture log;
  SceneNode* mainView = nullptr;
  SceneNode* popupNode = nullptr;
  PopUp* popup = nullptr;
  ShopManager* relay = nullptr;
  RewardedStandIn* ads = nullptr;
  SceneNode* yes = nullptr;
  SceneNode* no = nullptr;
  SceneNode* ok = nullptr;
  ui::RichLabel* message = nullptr;
  SceneNode* loadingImg = nullptr;
  SceneNode* loadingText = nullptr;
  ItemSettings* itemSettings = nullptr;
  ui::RichLabel* panelTitle = nullptr;
  ui::Image* panelIcon = nullptr;
  ShopItem* item = nullptr;
};

}  // namespace solvane::test
