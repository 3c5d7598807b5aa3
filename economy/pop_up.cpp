#include "economy/pop_up.h"

#include <fmt/format.h>

#include "economy/random_generator.h"
#include "economy/shop_item.h"
#include "economy/shop_manager.h"
#include "hub/labels.h"
#include "hub/start_scene_manager.h"
#include "hub/start_scene_menu.h"
#include "platform/core/log.h"
#include "vr/debug_log_component.h"

namespace solvane {

SOLVANE_REGISTER(PopUp) {
  using M = PopUp;
  t.Field("DebugLogComponent", &M::DebugLogComponent);
  t.Field("messageText", &M::messageText);
  t.Field("yesButtonText", &M::yesButtonText);
  t.Field("noButtonText", &M::noButtonText);
  t.Field("NoButton", &M::NoButton);
  t.Field("YesButton", &M::YesButton);
  t.Field("OkButton", &M::OkButton);
  t.Field("TextMessage", &M::TextMessage);
  t.Field("LoadingImg", &M::LoadingImg);
  t.Field("LoadingText", &M::LoadingText);
  t.Field("StartSceneManager", &M::StartSceneManager);
  t.Field("StartSceneMenu", &M::StartSceneMenu);
  t.Field("ShopManager", &M::ShopManager);
  t.Field("GoogleAdMobController", &M::GoogleAdMobController);
  t.Field("state", &M::state);
  t.Field("Item", &M::Item);
  t.Field("loading", &M::loading);
  t.Field("rewardedAdLoadFail", &M::rewardedAdLoadFail);
  t.Field("rewardedAdLoaded", &M::rewardedAdLoaded);
  t.Field("rewardedAdShowFail", &M::rewardedAdShowFail);
  t.Method("setYesButtonText", &M::setYesButtonText);
  t.Method("setNoButtonText", &M::setNoButtonText);
  t.Method("setMessageText", &M::setMessageText);
  t.Method("clickedYes", &M::clickedYes);
  t.Method("clickedNo", &M::clickedNo);
  t.Method("clickedOk", &M::clickedOk);
  t.Method("ShowRewardedAd", &M::ShowRewardedAd);
  t.Method("LoadRewardedAdFailed", &M::LoadRewardedAdFailed);
  t.Method("ShowRewardedAdFailed", &M::ShowRewardedAdFailed);
  t.Method("AdClosed", &M::AdClosed);
  t.Method("GiveReward", &M::GiveReward);
}

namespace {

// The first label below `node` (not on it), hidden children included.
Component* FirstLabelBelow(const SceneNode* node) {
  if (!node) return nullptr;
  Component* found = nullptr;
  for (auto& child : node->children()) {
    child->Visit(true, [&](const SceneNode& n) {
      found = FindLabel(&n);
      return !found;
    });
    if (found) break;
  }
  return found;
}

void Show(const Ref<SceneNode>& node, bool shown) {
  if (SceneNode* n = node.Get()) n->SetActive(shown);
}

}  // namespace

void PopUp::Start() { ShopManager = Ref<SceneNode>(FindNamedNode("ShopManager")); }

void PopUp::OnEnable() {
  loading = false;
  rewardedAdLoadFail = false;
  rewardedAdLoaded = false;
  rewardedAdShowFail = false;
  // At once as well as every frame, so an opening never shows last time's buttons.
  UpdateView();
}

void PopUp::Update() { UpdateView(); }

void PopUp::UpdateView() {
  const bool reward = state == "reward";
  Show(NoButton, !loading && !reward);
  Show(YesButton, !loading && !reward);
  Show(OkButton, !loading && reward);
  Show(TextMessage, !loading);
  Show(LoadingImg, loading);
  Show(LoadingText, loading);
}

void PopUp::setYesButtonText(const std::string& text) {
  yesButtonText = text;
  SetLabelText(FirstLabelBelow(YesButton.Get()), text);
}

void PopUp::setNoButtonText(const std::string& text) {
  noButtonText = text;
  SetLabelText(FirstLabelBelow(NoButton.Get()), text);
}

void PopUp::setMessageText(const std::string& text) {
  messageText = text;
  SetLabelText(FindLabel(TextMessage.Get()), text);
}

void PopUp::clickedYes() {
  if (state == "buy") {
    SceneNode* itemNode = Item.Get();
    if (auto* item = itemNode ? itemNode->GetComponent<ShopItem>() : nullptr)
      item->DoBuy();
    else
      Log::Error("PopUp: no shop item to buy");
    BackToLastState();
    return;
  }
  AddLog("PopUp: Clicked Yes in question about watching rewarded ad");
  if (!CallOnNode(AdController(), "GoogleAdMobController", "RequestAndLoadRewardedAd"))
    Log::Warning("PopUp: no ad controller to load a rewarded ad");
}

void PopUp::clickedNo() { BackToLastState(); }

void PopUp::clickedOk() { BackToLastState(); }

void PopUp::ShowRewardedAd() {
  AddLog("PopUp: ShowRewardedAd");
  if (!CallOnNode(AdController(), "GoogleAdMobController", "ShowRewardedAd"))
    Log::Warning("PopUp: no ad controller to show the rewarded ad");
}

void PopUp::LoadRewardedAdFailed(const std::string& /*text*/) {
  AddLog("PopUp: LoadRewardedAdFailed");
  BackToLastState();
}

void PopUp::ShowRewardedAdFailed(const std::string& /*text*/) {
  AddLog("PopUp: ShowRewardedAdFailed");
  BackToLastState();
}

void PopUp::AdClosed() {
  AddLog("PopUp: AdClosed");
  Log::Info("AD CLOSED");
}

void PopUp::GiveReward() {
  AddLog("PopUp: GiveReward");
  state = "reward";
  Log::Info("GIVE REWARD");
  const int coins = RandomGenerator::GenerateItems("coins", 1, 5, 100.0);
  const int diamonds = RandomGenerator::GenerateItems("diamonds", 0, 1, 10.0);
  messageText = fmt::format("You got {} coins and {} diamonds", coins, diamonds);
  SceneNode* managerNode = StartSceneManager.Get();
  if (auto* manager = managerNode ? managerNode->GetComponent<class StartSceneManager>() : nullptr) {
    manager->UpdateCurrency("coins", coins);
    manager->UpdateCurrency("diamonds", diamonds);
  } else {
    Log::Error("PopUp: no StartSceneManager to pay the reward into");
  }
  setMessageText(messageText);
}

void PopUp::AddLog(const std::string& line) const {
  SceneNode* n = DebugLogComponent.Get();
  if (auto* log = n ? n->GetComponent<class DebugLogComponent>() : nullptr) log->AddLog(line);
}

void PopUp::BackToLastState() const {
  SceneNode* n = StartSceneMenu.Get();
  if (auto* menu = n ? n->GetComponent<class StartSceneMenu>() : nullptr)
    menu->LastState();
  else
    Log::Error("PopUp: no StartSceneMenu to close the popup");
}

const Ref<SceneNode>& PopUp::AdController() {
  if (!GoogleAdMobController)
    GoogleAdMobController = Ref<SceneNode>(Engine::Current().Find("GoogleAdMobController"));
  return GoogleAdMobController;
}

}  // namespace solvane
