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

#include <string>

#include "economy/upward_links.h"
#include "platform/scene/link.h"
#include "platform/scene/overlay_log.h"

namespace solvane {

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
  Ref<SceneNode> Item;
  bool loading = false;
  bool rewardedAdLoadFail = false;
  bool rewardedAdLoaded = false;
  bool rewardedAdShowFail = false;

  void Start() override;
  void OnEnable() override;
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
  void UpdateView();
  void BackToLastState() const;
  RewardedAds* AdController();
};

}  // namespace solvane
