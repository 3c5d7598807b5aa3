/*
 * Takes the chosen app from the Play control to a loaded scene and keeps the two balance labels in
 * step with the wallet. PlayGame requests an ad and shows the waiting screen;
 * ShowInterstitialBeforeLoadingLevel shows the ad if the screen still wants it, RemoveLoader
 * releases the screen, and LoadSceneAdditive loads the app's scene beside the open one and then
 * unloads the old. These steps share currentItem, which must be set before Play, and
 * loadUnderWay_, which refuses a second launch. A launch that cannot load falls back to a fresh
 * start scene.
 */
#include "hub/start_scene_manager.h"

#include <algorithm>

#include "game/pref_keys.h"
#include "hub/interstitial_loader.h"
#include "hub/start_scene_menu.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"

namespace solvane {

SOLVANE_REGISTER(StartSceneManager) {
  using M = StartSceneManager;
  t.Field("StartSceneMenu", &M::StartSceneMenu);
  t.Field("FirebaseSetup", &M::FirebaseSetup);
  t.Field("GoogleAdMobController", &M::GoogleAdMobController);
  t.Field("DebugLogComponent", &M::DebugLogComponent);
  t.Field("InterstitialLoader", &M::InterstitialLoader);
  t.Field("DailyRewardsLandscapeCanvas", &M::DailyRewardsLandscapeCanvas);
  t.Field("isDebug", &M::isDebug);
  t.Field("Coins", &M::Coins);
  t.Field("Diamonds", &M::Diamonds);
  t.Field("TimeToNextReward", &M::TimeToNextReward);
  t.Field("RewardManager", &M::RewardManager);
  t.Field("DailyRewardsLandscape", &M::DailyRewardsLandscape);
  t.Field("diamondsTextObj", &M::diamondsTextObj);
  t.Field("coinsTextObj", &M::coinsTextObj);
  t.Field("rewardTextObj", &M::rewardTextObj);
  t.Field("currentItem", &M::currentItem);
  t.Field("sceneName", &M::sceneName);
  t.Field("progressBarImgObject", &M::progressBarImgObject);
  t.Field("progressBar", &M::progressBar);
  t.Field("appList", &M::appList);
  t.Field("MiniAppsList", &M::MiniAppsList);
  t.Field("IsSingleVRSolvaneAppKey", &M::IsSingleVRSolvaneAppKey);
  t.Field("InterstitialID", &M::InterstitialID);
  t.Field("RewardedAdID", &M::RewardedAdID);
  t.Method("PlayGame", &M::PlayGame);
  t.Method("ShowInterstitialBeforeLoadingLevel", &M::ShowInterstitialBeforeLoadingLevel);
  t.Method("RemoveLoader", &M::RemoveLoader);
  t.Method("LoadSceneAdditive", &M::LoadSceneAdditive);
  t.Method("initRewards", &M::initRewards);
  t.Method("updateSceneUI", &M::updateSceneUI);
  t.Method("ShowRewardCanvas", &M::ShowRewardCanvas);
  t.Method("LoadScene", &M::LoadScene);
}

void StartSceneManager::Start() {
  Prefs& prefs = *Engine::Current().prefs();
  if (!prefs.HasKey(keys::kVRMode)) prefs.SetInt(keys::kVRMode, 1);
  progressBarImage = progressBarImgObject;
  const Wallet wallet(prefs);
  // Sets only the fields; the labels are written by updateSceneUI or by the next announced change.
  Diamonds = wallet.Balance(Currency::Diamonds);
  Coins = wallet.Balance(Currency::Coins);
}

void StartSceneManager::OnEnable() {
  Ref<StartSceneManager> self(this);
  walletListener_ = Wallet::Changed().Add([self](Currency currency, int balance) {
    if (StartSceneManager* m = self.Get()) m->ShowBalance(currency, balance);
  });
}

void StartSceneManager::OnDisable() {
  Wallet::Changed().Remove(walletListener_);
  // 0 marks a manager that is not listening, which UpdateCurrency tests for; the event hands out
  // ids from 1 upwards.
  walletListener_ = 0;
}

void StartSceneManager::ShowBalance(Currency currency, int balance) {
  // A change before the first refresh still reaches the labels.
  if (currency == Currency::Coins) {
    Coins = balance;
    if (!coinsText) coinsText = coinsTextObj;
    ui::SetText(coinsText, std::to_string(Coins));
  } else {
    Diamonds = balance;
    if (!diamondsText) diamondsText = diamondsTextObj;
    ui::SetText(diamondsText, std::to_string(Diamonds));
  }
}

void StartSceneManager::PlayGame() {
  if (loadUnderWay_) {
    Log::Warning("StartSceneManager: a launch is under way; Play is ignored");
    return;
  }
  // Nothing of a launch that cannot load is started: no ad is requested for it.
  if (const std::string problem = LaunchProblem(); !problem.empty()) {
    AbandonLaunch(problem);
    return;
  }
  AddOverlayLine(DebugLogComponent, "StartSceneManager: Requset load interstitial");
  InterstitialAds* ads = GoogleAdMobController.Get();
  if (ads) ads->RequestAndLoadInterstitialAd();
  if (auto* menu = StartSceneMenu.Get()) menu->ChangeState("InterstitialLoader");
  if (!ads) {
    // With no ad controller in the scene the launch goes on as if no ad could be had.
    Log::Warning("StartSceneManager: no ad controller, launching without an interstitial");
    // Releases the screen's wait now, so the ready look comes after one second rather than after
    // the answer timeout.
    RemoveLoader();
  }
}

void StartSceneManager::ShowInterstitialBeforeLoadingLevel() {
  AddOverlayLine(DebugLogComponent, "StartSceneManager: ShowInterstitialBeforeLoadingLevel");
  // TakeLoadedAd both asks and marks the wait as answered. With no interstitial screen there is
  // nothing to ask, so the ad is shown.
  if (auto* screen = InterstitialLoader.Get(); screen && !screen->TakeLoadedAd()) {
    // The screen stopped waiting for this ad; showing it now would cover the
    // launch that has gone on without it.
    Log::Warning("StartSceneManager: the interstitial came after the screen went on without it; not shown");
    return;
  }
  if (InterstitialAds* ads = GoogleAdMobController.Get()) {
    ads->ShowInterstitialAd();
  } else {
    Log::Warning("StartSceneManager: no ad controller to show the interstitial");
    // The wait is already marked as answered, so its timer will no longer turn the screen ready;
    // without this call the screen would stay waiting.
    RemoveLoader();
  }
}

void StartSceneManager::RemoveLoader() {
  AddOverlayLine(DebugLogComponent, "StartSceneManager: RemoveLoader");
  if (auto* loader = InterstitialLoader.Get()) {
    loader->RemoveLoader();
  } else {
    // No interstitial screen to offer the next control: go straight on.
    Log::Warning("StartSceneManager: no interstitial screen, loading the app at once");
    LoadSceneAdditive();
  }
}

void StartSceneManager::LoadSceneAdditive() {
  if (loadUnderWay_) {
    Log::Warning("StartSceneManager: '{}' is already loading; the second launch is ignored", currentItem);
    return;
  }
  // Checked before the launch is reported, so no event tells of a launch that never happened.
  if (const std::string problem = LaunchProblem(); !problem.empty()) {
    AbandonLaunch(problem);
    return;
  }
  if (AnalyticsEvents* analytics = FirebaseSetup.Get()) analytics->LogSavedPrefsToAnalytics();
  // Set before the routine starts, so a second call in the same frame is refused. The routine does
  // not clear it: each way out asks to unload the active scene or to load a fresh start scene.
  loadUnderWay_ = true;
  if (auto* menu = StartSceneMenu.Get()) menu->ChangeState("Loader");
  StartRoutine(LoadSceneAdditiveAsync());
}

// Empty when the current item can be launched, otherwise the reason as text for the log. Three
// cases fail: an item not in the catalogue, one with an empty scene name, and a scene absent from
// the build list.
std::string StartSceneManager::LaunchProblem() const {
  auto detail = CheckAppDetails(currentItem, "SceneName");
  const std::string* name = detail ? std::get_if<std::string>(&*detail) : nullptr;
  if (!name || name->empty()) return "no scene to load for '" + currentItem + "'";
  if (SceneManager::Get().buildList().IndexOf(*name) < 0)
    return "scene '" + *name + "' of '" + currentItem + "' is not in the build";
  return {};
}

void StartSceneManager::AbandonLaunch(const std::string& why) {
  Log::Error("StartSceneManager: {}", why);
  AddOverlayLine(DebugLogComponent, "StartSceneManager: " + why);
  // Back the way every return goes: a fresh start scene, in which the
  // interstitial screen, the settings panel, the loader and the VR switch are
  // all in their first state again.
  SceneManager::Get().LoadScene(kStartScene);
}

void StartSceneManager::SetVrSwitchEnabled(bool enabled) {
  if (VrSwitch* vr = Link<VrSwitch>::On(&node()).Get()) vr->SetVrSwitchEnabled(enabled);
}

Routine StartSceneManager::LoadSceneAdditiveAsync() {
  sceneName = currentItem;
  Log::Info("Try load {}", currentItem);
  auto detail = CheckAppDetails(currentItem, "SceneName");
  const std::string* name = detail ? std::get_if<std::string>(&*detail) : nullptr;
  // The scene to load can differ from the item's name; the field ends up empty when the catalogue
  // has no such item.
  sceneName = name ? *name : std::string();
  SceneManager& scenes = SceneManager::Get();
  // Tested again here, so the load below is not handed an empty name or one outside the build
  // list.
  if (const std::string problem = LaunchProblem(); !problem.empty()) {
    AbandonLaunch(problem);
    co_return;
  }
  SetVrSwitchEnabled(false);
  auto load = scenes.LoadSceneAsync(sceneName, LoadSceneMode::Additive);
  while (!load->isDone()) {
    // The bar is full at a progress of 0.9: 0.45 gives 0.5, 0.9 gives 1, and the clamp holds
    // anything above at 1.
    if (ui::Image* bar = progressBarImage.Get()) bar->SetFillAmount(std::clamp(load->progress() / 0.9f, 0.0f, 1.0f));
    co_await NextFrame();
  }
  // Has to come before the unload: with no new scene loaded, the old one must not be taken away.
  if (load->failed()) {
    AbandonLaunch("scene '" + sceneName + "' could not be loaded");
    co_return;
  }
  // Unloads whichever scene is active now, so the additive load must have left the old scene
  // active; -1 is passed when there is no active scene.
  Scene* start = scenes.GetActiveScene();
  auto unload = scenes.UnloadSceneAsync(start ? start->buildIndex() : -1);
  while (!unload->isDone()) co_await NextFrame();
}

std::optional<AppDetail> StartSceneManager::CheckAppDetails(const std::string& appName,
                                                           const std::string& detail) const {
  return LookUpAppDetail(appList, appName, detail);
}

void StartSceneManager::UpdateCurrency(const std::string& currencyType, int amount) {
  const auto currency = CurrencyNamed(currencyType);
  // Names match in lower case only: "coins" pays, while "Coins" or any other text is ignored
  // without a message.
  if (!currency) return;
  const int balance = Wallet::Current().Add(*currency, amount);
  // A manager that is not listening (disabled) still shows what it paid.
  if (walletListener_ == 0) ShowBalance(*currency, balance);
}

void StartSceneManager::initRewards() {
  // Any non-zero value keeps the daily panel from being opened here; the reward manager is still
  // switched on and the labels are still written.
  if (IsSingleVRSolvaneAppKey != 0) {
    Log::Info(
        "The current configuration is set as a Single VR Solvane App. Reward canvas will not be shown.");
  } else if (SceneNode* panel = DailyRewardsLandscape.Get()) {
    panel->SetActive(true);
  }
  if (SceneNode* rewards = RewardManager.Get()) rewards->SetActive(true);
  updateSceneUI();
}

void StartSceneManager::updateSceneUI() {
  if (isDebug) Log::Info("updateSceneUI");
  // Resolves the labels afresh and writes the balances held in the fields, not the store's, so the
  // fields must be current before the call.
  diamondsText = diamondsTextObj;
  coinsText = coinsTextObj;
  rewardText = rewardTextObj;
  ui::SetText(diamondsText, std::to_string(Diamonds));
  ui::SetText(coinsText, std::to_string(Coins));
  ui::SetText(rewardText, TimeToNextReward);
}

void StartSceneManager::ShowRewardCanvas() {
  if (SceneNode* canvas = DailyRewardsLandscapeCanvas.Get()) canvas->SetActive(true);
}

void StartSceneManager::LoadScene(const std::string& name) { SceneManager::Get().LoadScene(name); }

std::string StartSceneManager::GetSceneName() const {
  // Exact matches only: "AutumnDemo3" returns itself, "AutumnDemo6" returns the start scene's
  // name.
  static const char* const kScenes[] = {"MedievalEnv1", "QnQ",         "AutumnDemo1", "AutumnDemo2",
                                        "AutumnDemo3",  "AutumnDemo4", "AutumnDemo5", "TropicalNature1"};
  for (const char* s : kScenes)
    if (currentItem == s) return currentItem;
  return kStartScene;
}

// Null when there is no node of that name or it lacks the component. The search goes by node name,
// so renaming the node in the scene breaks the callers.
StartSceneManager* FindStartSceneManager() {
  SceneNode* node = Engine::Current().Find("StartSceneManager");
  return node ? node->GetComponent<StartSceneManager>() : nullptr;
}

}  // namespace solvane
