#pragma once
// The start scene's controller and the hub's shared state: balances and their
// labels, the app catalogue, the chosen app, the ad-unit ids and the launch of
// a mini-app (interstitial request, then the additive load behind the
// progress bar and the unload of the start scene).

#include <optional>
#include <string>
#include <vector>

#include "hub/app_catalogue.h"
#include "platform/scene/engine.h"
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
  Ref<SceneNode> FirebaseSetup;  // with the ads code: called by name
  Ref<SceneNode> GoogleAdMobController;  // likewise
  Ref<OverlayLog> DebugLogComponent;
  Ref<class InterstitialLoader> InterstitialLoader;
  Ref<SceneNode> DailyRewardsLandscapeCanvas;
  bool isDebug = false;
  int Coins = 0;
  int Diamonds = 0;
  std::string TimeToNextReward = "d:h:m:s";
  Ref<SceneNode> RewardManager;
  Ref<SceneNode> DailyRewardsLandscape;
  Ref<SceneNode> diamondsTextObj;
  Ref<SceneNode> coinsTextObj;
  Ref<SceneNode> rewardTextObj;
  Ref<ui::Label> diamondsText;
  Ref<ui::Label> coinsText;
  Ref<ui::Label> rewardText;
  std::string currentItem;
  std::string sceneName;
  Ref<SceneNode> progressBarImgObject;
  Ref<ui::Slider> progressBar;
  Ref<ui::Image> progressBarImage;
  std::vector<AppObject> appList;
  std::vector<MiniAppObject> MiniAppsList;
  int IsSingleVRSolvaneAppKey = 0;
  std::string InterstitialID;
  std::string RewardedAdID;

  void Start() override;

  void PlayGame();
  void ShowInterstitialBeforeLoadingLevel();
  void RemoveLoader();
  void LoadSceneAdditive();
  std::optional<AppDetail> CheckAppDetails(const std::string& appName, const std::string& detail) const;
  void UpdateCurrency(const std::string& currencyType, int amount);
  void initRewards();
  void updateSceneUI();
  void ShowRewardCanvas();
  void LoadScene(const std::string& name);

  std::string GetSceneName() const;

 private:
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

}  // namespace solvane
