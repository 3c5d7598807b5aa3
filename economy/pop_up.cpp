/*
 * Runs the popup's buttons and keeps the books on rewarded-ad requests. A yes either buys the item
 * and closes, or sends a request and starts a timed wait; the controller's answer passes through
 * TakeAnswer, which decides whether it still counts. awaiting_ says that this opening wants an
 * answer, while outstanding_ outlives closing and timeouts so that a late answer can be
 * recognised. UpdateView derives what is visible from state, loading and unavailable_, so the
 * other methods change those and leave showing and hiding to it.
 */
#include "economy/pop_up.h"

#include <fmt/format.h>

#include "economy/random_generator.h"
#include "economy/shop_item.h"
#include "economy/shop_manager.h"
#include "hub/start_scene_manager.h"
#include "hub/start_scene_menu.h"
#include "platform/core/log.h"
#include "platform/scene/node_lookup.h"
#include "platform/ui/label.h"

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
  t.Field("answerTimeout", &M::answerTimeout);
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

constexpr const char* kVideoUnavailable = "The video is not available right now. Please try again later.";

// The first label below `node` (not on it), hidden children included.
ui::Label* FirstLabelBelow(const SceneNode* node) {
  if (!node) return nullptr;
  ui::Label* found = nullptr;
  for (auto& child : node->children()) {
    // Each visited node overwrites `found`, so the walk must stop at the first hit, and the break
    // below keeps the next child from resetting it to null.
    child->Visit(true, [&](const SceneNode& n) {
      found = n.GetComponent<ui::Label>();
      return !found;
    });
    if (found) break;
  }
  return found;
}

}  // namespace

void PopUp::Start() { ShopManager = ComponentOn<class ShopManager>(FindNamedNode("ShopManager")); }

void PopUp::OnEnable() {
  loading = false;
  rewardedAdLoadFail = false;
  rewardedAdLoaded = false;
  rewardedAdShowFail = false;
  // Otherwise a wait that ran out last time would leave this opening with OK alone.
  unavailable_ = false;
  // At once as well as every frame, so an opening never shows last time's buttons.
  UpdateView();
}

void PopUp::OnDisable() {
  // Closed while waiting: the answer, when it comes, finds nobody asking.
  awaiting_ = false;
}

void PopUp::Update() { UpdateView(); }

void PopUp::UpdateView() {
  // The way out of a wait that ran out is the same single OK as after a reward.
  const bool okOnly = state == "reward" || unavailable_;
  SetActive(NoButton, !loading && !okOnly);
  SetActive(YesButton, !loading && !okOnly);
  SetActive(OkButton, !loading && okOnly);
  SetActive(TextMessage, !loading);
  SetActive(LoadingImg, loading);
  SetActive(LoadingText, loading);
}

void PopUp::setYesButtonText(const std::string& text) {
  yesButtonText = text;
  ui::SetText(FirstLabelBelow(YesButton.Get()), text);
}

void PopUp::setNoButtonText(const std::string& text) {
  noButtonText = text;
  ui::SetText(FirstLabelBelow(NoButton.Get()), text);
}

void PopUp::setMessageText(const std::string& text) {
  messageText = text;
  ui::SetText(ComponentOn<ui::Label>(TextMessage), text);
}

// Any state other than "buy" is treated as the video offer.
void PopUp::clickedYes() {
  if (state == "buy") {
    if (auto* item = Item.Get()) {
      item->DoBuy();
      // Not bought: its save failed, and the popup now says so until OK.
      if (!item->unlocked) return;
    } else {
      Log::Error("PopUp: no shop item to buy");
    }
    BackToLastState();
    return;
  }
  // One request at a time: a second press before the answer asks for nothing more.
  if (awaiting_) return;
  AddOverlayLine(DebugLogComponent, "PopUp: Clicked Yes in question about watching rewarded ad");
  unavailable_ = false;
  // Both are set before the controller is called, so an answer given inside that call already
  // counts as expected.
  awaiting_ = true;
  ++outstanding_;
  RewardedAds* ads = AdController();
  if (!ads) {
    Log::Warning("PopUp: no ad controller to load a rewarded ad");
    // Nothing was sent, so both are undone; otherwise later presses would be turned away as still
    // waiting.
    awaiting_ = false;
    --outstanding_;
    return;
  }
  ads->RequestAndLoadRewardedAd();
  StartRoutine(WaitForAnswer(++request_));
}

Routine PopUp::WaitForAnswer(int request) {
  co_await Seconds(answerTimeout);
  // If request 1 is abandoned by closing and request 2 is sent after reopening, the wait of 1 ends
  // with request_ at 2 and must not cut the newer wait short.
  if (awaiting_ && request == request_) GiveUpWaiting();
}

// outstanding_ stays as it is: the request is still unanswered, and that count is what lets
// TakeAnswer refuse a late reply.
void PopUp::GiveUpWaiting() {
  awaiting_ = false;
  loading = false;
  unavailable_ = true;
  Log::Warning("PopUp: no answer from the ad network in {} s, the video is not available", answerTimeout);
  AddOverlayLine(DebugLogComponent, "PopUp: Rewarded ad not available");
  setMessageText(kVideoUnavailable);
  UpdateView();
}

// An answer is accepted if the popup is waiting, or if no request is out, as when the controller
// calls unasked. After a single request times out, outstanding_ is 1 and awaiting_ is false, so
// its late answer lowers the count to 0 and is refused.
bool PopUp::TakeAnswer(const char* what) {
  const bool tracked = outstanding_ > 0;
  if (tracked) --outstanding_;
  if (awaiting_ || !tracked) {
    awaiting_ = false;
    return true;
  }
  // The controller has already cleared `loading` for it; the view stays as it is.
  Log::Warning("PopUp: {} came after the popup stopped waiting; ignored", what);
  return false;
}

void PopUp::clickedNo() { BackToLastState(); }

void PopUp::clickedOk() { BackToLastState(); }

void PopUp::ShowRewardedAd() {
  // Accepting the answer also clears awaiting_, so the timed wait still running cannot declare the
  // video unavailable while the ad plays.
  if (!TakeAnswer("a rewarded ad")) return;
  AddOverlayLine(DebugLogComponent, "PopUp: ShowRewardedAd");
  if (RewardedAds* ads = AdController())
    ads->ShowRewardedAd();
  else
    Log::Warning("PopUp: no ad controller to show the rewarded ad");
}

void PopUp::LoadRewardedAdFailed(const std::string& /*text*/) {
  if (!TakeAnswer("a failed rewarded load")) return;
  AddOverlayLine(DebugLogComponent, "PopUp: LoadRewardedAdFailed");
  BackToLastState();
}

// There is no TakeAnswer here because ShowRewardedAd already settled the request when it accepted
// the loaded ad.
void PopUp::ShowRewardedAdFailed(const std::string& /*text*/) {
  AddOverlayLine(DebugLogComponent, "PopUp: ShowRewardedAdFailed");
  BackToLastState();
}

// The end of the ad neither pays nor closes the popup: GiveReward pays, and OK closes.
void PopUp::AdClosed() {
  AddOverlayLine(DebugLogComponent, "PopUp: AdClosed");
  Log::Info("AD CLOSED");
}

void PopUp::GiveReward() {
  AddOverlayLine(DebugLogComponent, "PopUp: GiveReward");
  state = "reward";
  Log::Info("GIVE REWARD");
  const int coins = RandomGenerator::GenerateItems("coins", 1, 5, 100.0);
  const int diamonds = RandomGenerator::GenerateItems("diamonds", 0, 1, 10.0);
  messageText = fmt::format("You got {} coins and {} diamonds", coins, diamonds);
  if (auto* manager = StartSceneManager.Get()) {
    manager->UpdateCurrency("coins", coins);
    manager->UpdateCurrency("diamonds", diamonds);
  } else {
    Log::Error("PopUp: no StartSceneManager to pay the reward into");
  }
  // The argument is messageText itself; the setter's self-assignment leaves the string intact, and
  // the call is needed to update the label.
  setMessageText(messageText);
}

void PopUp::BackToLastState() const {
  if (auto* menu = StartSceneMenu.Get())
    menu->LastState();
  else
    Log::Error("PopUp: no StartSceneMenu to close the popup");
}

RewardedAds* PopUp::AdController() {
  // The search is repeated on each call while the link is empty, so a controller that appears
  // later is still found.
  if (!GoogleAdMobController)
    GoogleAdMobController = Link<RewardedAds>::On(Engine::Current().Find("GoogleAdMobController"));
  return GoogleAdMobController.Get();
}

}  // namespace solvane
