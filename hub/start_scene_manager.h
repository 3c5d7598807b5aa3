#pragma once
// The start scene's controller and the hub's shared state: balances and their
// labels, the app catalogue, the chosen app, the ad-unit ids and the launch of
// a mini-app (interstitial request, then the additive load behind the
// progress bar and the unload of the start scene).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/wallet.h"
#include "hub/app_catalogue.h"
#include "hub/upward_links.h"
#include "platform/scene/engine.h"
#include "platform/scene/link.h"
#include "platform/scene/overlay_log.h"

namespace solvane {

namespace ui {
class Image;
class Label;
class Slider;
}  // namespace ui

class InterstitialLoader;
class StartSceneMenu;

// The hub's scene, to which every way back leads.
inline constexpr const char* kStartScene = "Start";

class StartSceneManager : public Behaviour {
  SOLVANE_COMPONENT(StartSceneManager, Behaviour)

  Ref<class StartSceneMenu> StartSceneMenu;
  Link<AnalyticsEvents> FirebaseSetup;  // the analytics bridge, with the ads code
  Link<InterstitialAds> GoogleAdMobController;
  Ref<OverlayLog> DebugLogComponent;
  Ref<class InterstitialLoader> InterstitialLoader;
  Ref<SceneNode> DailyRewardsLandscapeCanvas;
  bool isDebug = false;
  int Coins = 0;
  int Diamonds = 0;
  std::string TimeToNextReward = "d:h:m:s";
  Ref<SceneNode> RewardManager;
  Ref<SceneNode> DailyRewardsLandscape;
  Ref<ui::Label> diamondsTextObj;
  Ref<ui::Label> coinsTextObj;
  Ref<ui::Label> rewardTextObj;
  Ref<ui::Label> diamondsText;
  Ref<ui::Label> coinsText;
  Ref<ui::Label> rewardText;
  std::string currentItem;
  std::string sceneName;
  Ref<ui::Image> progressBarImgObject;
  Ref<ui::Slider> progressBar;
  Ref<ui::Image> progressBarImage;
  std::vector<AppObject> appList;
  std::vector<MiniAppObject> MiniAppsList;
  int IsSingleVRSolvaneAppKey = 0;
  std::string InterstitialID;
  std::string RewardedAdID;

  void Start() override;
  // While enabled, the balances and their labels follow every change of the
  // wallet, whoever pays.
  void OnEnable() override;
  void OnDisable() override;

  void PlayGame();
  void ShowInterstitialBeforeLoadingLevel();
  void RemoveLoader();
  void LoadSceneAdditive();
  std::optional<AppDetail> CheckAppDetails(const std::string& appName, const std::string& detail) const;
  // Pays `amount` of "coins" or "diamonds" into the wallet; other names change nothing.
  void UpdateCurrency(const std::string& currencyType, int amount);
  void initRewards();
  void updateSceneUI();
  void ShowRewardCanvas();
  void LoadScene(const std::string& name);

  std::string GetSceneName() const;

 private:
  void ShowBalance(Currency currency, int balance);
  BalanceChangedEvent::Id walletListener_ = 0;
  Routine LoadSceneAdditiveAsync();
  // Why the chosen app cannot be launched (no catalogue scene, or a scene that
  // is not in the build); empty when it can.
  std::string LaunchProblem() const;
  // Ends a launch that cannot go on with an error line and a fresh start
  // scene, so the player is never left on a panel that waits for nothing.
  void AbandonLaunch(const std::string& why);
  void SetVrSwitchEnabled(bool enabled);

  // The second half has begun: the app's scene is loading. A launch under
  // way ignores another, which would load a second copy of the app.
  bool loadUnderWay_ = false;
};

// The start scene's manager: the behaviours of the hub find it on start by the
// name of its scene object, "StartSceneManager"; null when no loaded scene has it.
StartSceneManager* FindStartSceneManager();

}  // namespace solvane
