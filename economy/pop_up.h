#pragma once
// The shop's confirmation popup, a panel of the start menu. States:
//   "buy"    the purchase question: yes buys the entry in `Item`, no closes;
//   "video"  the offer of a rewarded top-up: yes asks the ad controller for a
//            rewarded ad, no closes;
//   "reward" after the reward: what was paid, with a single ok button.
// The ad controller drives the rewarded top-up from outside: it sets
// `loading` (the view then shows only the loading indicator) and the three
// result flags, and calls ShowRewardedAd, LoadRewardedAdFailed,
// ShowRewardedAdFailed, GiveReward and AdClosed on the main thread.
// The popup waits for the answer to its request for at most `answerTimeout`
// seconds; then it tells the player that the video is not available and
// offers OK. An answer that comes after the popup stopped waiting for it is
// ignored, so a late ad is never shown and never pays.

#include <string>

#include "economy/upward_links.h"
#include "platform/scene/link.h"
#include "platform/scene/overlay_log.h"

namespace solvane {

class ShopItem;
class ShopManager;
class StartSceneManager;
class StartSceneMenu;

class PopUp : public Behaviour {
  SOLVANE_COMPONENT(PopUp, Behaviour)

  Ref<OverlayLog> DebugLogComponent;
  std::string messageText;
  std::string yesButtonText;
  std::string noButtonText;
  Ref<SceneNode> NoButton;
  Ref<SceneNode> YesButton;
  Ref<SceneNode> OkButton;
  Ref<SceneNode> TextMessage;
  Ref<SceneNode> LoadingImg;
  Ref<SceneNode> LoadingText;
  Ref<class StartSceneManager> StartSceneManager;
  Ref<class StartSceneMenu> StartSceneMenu;
  Ref<class ShopManager> ShopManager;
  // When the scene leaves it unset, the node named "GoogleAdMobController" is
  // used. The ad controller sits above the shop, which knows it only as RewardedAds.
  Link<RewardedAds> GoogleAdMobController;
  std::string state;
  Ref<ShopItem> Item;
  bool loading = false;
  bool rewardedAdLoadFail = false;
  bool rewardedAdLoaded = false;
  bool rewardedAdShowFail = false;
  // Seconds the popup waits for the ad network's answer to its request.
  float answerTimeout = 8;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void setYesButtonText(const std::string& text);
  void setNoButtonText(const std::string& text);
  void setMessageText(const std::string& text);
  void clickedYes();
  void clickedNo();
  void clickedOk();

  // Called by the ad controller (virtual so a test can watch the calls).
  virtual void ShowRewardedAd();
  virtual void LoadRewardedAdFailed(const std::string& text);
  virtual void ShowRewardedAdFailed(const std::string& text);
  virtual void AdClosed();
  virtual void GiveReward();

 private:
  Routine WaitForAnswer(int request);
  // True when the answer that has come is one the popup waits for.
  bool TakeAnswer(const char* what);
  void GiveUpWaiting();
  void UpdateView();
  void BackToLastState() const;
  RewardedAds* AdController();

  bool awaiting_ = false;     // a request of this opening waits for its answer
  int outstanding_ = 0;       // requests sent whose answer has not come
  int request_ = 0;           // numbers the requests, so an old wait ends quietly
  bool unavailable_ = false;  // the wait ran out: the message and OK only
};

}  // namespace solvane
