// The ad controller's rewarded side: the rewarded ad of the top-up popup, the
// rewarded interstitial, the app-open ad and the ad inspector. Set-up, status,
// ad events, the banner and the interstitial are in google_admob_controller.cpp.

#include <memory>
#include <optional>
#include <string>

#include "ads/google_admob_controller.h"
#include "economy/pop_up.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"

namespace solvane {

// ---- rewarded -----------------------------------------------------------------------

void GoogleAdMobController::RequestAndLoadRewardedAd() {
  PrintStatus("Requesting Rewarded ad.");
  AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Requesting Rewarded ad.");
  // Set before the load starts and cleared by whichever end comes: the ad loaded, the load failed
  // or the show failed. Without a popup the load still goes ahead.
  if (class PopUp* popup = FindPopUp()) popup->loading = true;
  const std::string unit = AdDebug ? testRewardedUnit : configRewardedAd;
  Ref<GoogleAdMobController> self(this);
  ads::RewardedAd::Load(
      unit, CreateAdRequest(),
      [self](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::LoadAdError> error) {
        OnMain(self, [ad = std::move(ad), error = std::move(error)](GoogleAdMobController& c) mutable {
          c.HandleRewardedLoaded(std::move(ad), std::move(error));
        });
      });
}

void GoogleAdMobController::HandleRewardedLoaded(std::shared_ptr<ads::RewardedAd> ad,
                                                 std::optional<ads::LoadAdError> error) {
  // The error is tested before the ad, so a failure is reported with the SDK's own message
  // whenever there is one.
  if (error) {
    PrintStatus("Rewarded ad failed to load with error: " + error->GetMessage());
    AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Rewarded ad failed to load with error: " + error->GetMessage());
    ReportRewardedLoadFailure(error->GetMessage());
    return;
  }
  if (!ad) {
    PrintStatus("Rewarded ad failed to load.");
    AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Rewarded ad failed to load.");
    // There is no SDK message in this case, so the popup gets a fixed text in its place.
    ReportRewardedLoadFailure("No ad");
    return;
  }
  PrintStatus("Rewarded ad loaded.");
  AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Rewarded ad loaded.");
  rewardedAd = std::move(ad);
  // Keeps this ad for the subscriptions even if the show below replaces the field.
  std::shared_ptr<ads::RewardedAd> held = rewardedAd;
  // The flags change before the popup is called, so ShowRewardedAd finds loading off and the ad
  // marked as loaded. The ad is already in its field by then, because this controller's
  // ShowRewardedAd needs it there.
  if (class PopUp* popup = FindPopUp()) {
    popup->loading = false;
    popup->rewardedAdLoaded = true;
  }
  // The popup asks for the show; the ad's events come in a later frame, after the subscriptions.
  if (class PopUp* p = PopUpFor("ShowRewardedAd")) p->ShowRewardedAd();
  SubscribeEvents(*held);
}

// Shared by both failure paths of the load. All three flags are set before the call, so the popup
// does not handle the failure with loading still on. If the popup is missing, only PopUpFor logs
// it.
void GoogleAdMobController::ReportRewardedLoadFailure(const std::string& text) {
  if (class PopUp* popup = FindPopUp()) {
    popup->loading = false;
    popup->rewardedAdLoaded = false;
    popup->rewardedAdLoadFail = true;
  }
  if (class PopUp* p = PopUpFor("LoadRewardedAdFailed")) p->LoadRewardedAdFailed(text);
}

void GoogleAdMobController::ShowRewardedAd() {
  if (!rewardedAd) {
    PrintStatus("Rewarded ad is not ready yet.");
    AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Rewarded ad is not ready yet.");
    return;
  }
  Ref<GoogleAdMobController> self(this);
  // The reward arrives through this callback, apart from the ad's opened, closed and paid events.
  // It is queued like them, so the popup is paid on the main thread.
  rewardedAd->Show([self](ads::Reward reward) {
    OnMain(self, [reward = std::move(reward)](GoogleAdMobController& c) { c.HandleReward(reward); });
  });
}

// The amount is used only in the messages; GiveReward takes no argument, so the popup decides what
// is paid. An amount of 2.5 reads "2.5" or "2,5", depending on the culture's decimal separator.
void GoogleAdMobController::HandleReward(const ads::Reward& reward) {
  const std::string amount = RewardAmount(reward.amount);
  PrintStatus("Rewarded ad granted a reward: " + amount);
  AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Rewarded ad granted a reward: " + amount);
  AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Try to Disable VR in ShowRewardedAd after reward granted");
  // VR is switched off before the popup pays. The close handler does the same, which covers an ad
  // closed without a reward.
  DisableVR();
  if (class PopUp* p = PopUpFor("GiveReward")) p->GiveReward();
}

// ---- rewarded interstitial ------------------------------------------------------------

void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
  PrintStatus("Requesting Rewarded Interstitial ad.");
  Ref<GoogleAdMobController> self(this);
  ads::RewardedInterstitialAd::Load(
      testRewardedInterstitialUnit, CreateAdRequest(),
      [self](std::shared_ptr<ads::RewardedInterstitialAd> ad, std::optional<ads::LoadAdError> error) {
        OnMain(self, [ad = std::move(ad), error = std::move(error)](GoogleAdMobController& c) mutable {
          c.HandleRewardedInterstitialLoaded(std::move(ad), std::move(error));
        });
      });
}

void GoogleAdMobController::HandleRewardedInterstitialLoaded(std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                                             std::optional<ads::LoadAdError> error) {
  // Failures of this kind are only reported. The field is left as it was, and neither the popup
  // nor the loader is told.
  if (error) {
    PrintStatus("Rewarded interstitial ad failed to load with error: " + error->GetMessage());
    return;
  }
  if (!ad) {
    PrintStatus("Rewarded interstitial ad failed to load.");
    return;
  }
  PrintStatus("Rewarded interstitial ad loaded.");
  rewardedInterstitialAd = std::move(ad);
  // Subscribing through the field is enough here: nothing between the two lines can replace it,
  // unlike the rewarded ad, whose show is requested in between. This ad waits for a separate
  // ShowRewardedInterstitialAd call.
  SubscribeEvents(*rewardedInterstitialAd);
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
  if (!rewardedInterstitialAd) {
    PrintStatus("Rewarded interstitial ad is not ready yet.");
    return;
  }
  Ref<GoogleAdMobController> self(this);
  // This reward is only reported; nothing is paid for it.
  rewardedInterstitialAd->Show([self](ads::Reward reward) {
    // Only the amount is copied into the queue; it is formatted later on the main thread.
    OnMain(self, [amount = reward.amount](GoogleAdMobController& c) {
      c.PrintStatus("Rewarded interstitial granded a reward: " + RewardAmount(amount));
    });
  });
}

// ---- app open -----------------------------------------------------------------------

bool GoogleAdMobController::IsAppOpenAdAvailable() const {
  // The order matters: the pointer is tested before it is used, and the expiry before it is read.
  // The limit itself is excluded, so an ad loaded at 10:00 can be shown up to, but not at, 14:00.
  return appOpenAd && appOpenAd->CanShowAd() && appOpenExpireTime &&
         LocalClock::Shared().Now() < *appOpenExpireTime;
}

// Only a return to the foreground acts. If no ad is available, ShowAppOpenAd does nothing and
// leaves no message.
void GoogleAdMobController::OnAppStateChanged(ads::AppState state) {
  if (state == ads::AppState::Foreground) ShowAppOpenAd();
}

void GoogleAdMobController::RequestAndLoadAppOpenAd() {
  PrintStatus("Requesting App Open ad.");
  // This also clears the field, so while the new load is running IsAppOpenAdAvailable is false and
  // a return to the foreground shows nothing.
  if (appOpenAd) DestroyAppOpenAd();
  Ref<GoogleAdMobController> self(this);
  ads::AppOpenAd::Load(
      testAppOpenUnit, ads::ScreenOrientation::Portrait, CreateAdRequest(),
      [self](std::shared_ptr<ads::AppOpenAd> ad, std::optional<ads::LoadAdError> error) {
        OnMain(self, [ad = std::move(ad), error = std::move(error)](GoogleAdMobController& c) mutable {
          c.HandleAppOpenLoaded(std::move(ad), std::move(error));
        });
      });
}

void GoogleAdMobController::HandleAppOpenLoaded(std::shared_ptr<ads::AppOpenAd> ad,
                                                std::optional<ads::LoadAdError> error) {
  if (error) {
    PrintStatus("App open ad failed to load with error: " + error->GetMessage());
    return;
  }
  if (!ad) {
    PrintStatus("App open ad failed to load.");
    return;
  }
  PrintStatus("App Open ad loaded. Please background the app and return.");
  appOpenAd = std::move(ad);
  // Counted from the moment this handler runs, on the same clock that IsAppOpenAdAvailable reads.
  // Each successful load starts a new four-hour period.
  appOpenExpireTime = LocalClock::Shared().Now() + APPOPEN_TIMEOUT;
  SubscribeEvents(*appOpenAd);
}

void GoogleAdMobController::DestroyAppOpenAd() {
  if (appOpenAd) appOpenAd->Destroy();
  // The expiry time may stay set, because the availability check fails on the null pointer before
  // it gets that far.
  appOpenAd = nullptr;
}

void GoogleAdMobController::ShowAppOpenAd() {
  if (IsAppOpenAdAvailable()) appOpenAd->Show();
}

// ---- inspector and consent scene ------------------------------------------------------

void GoogleAdMobController::OpenAdInspector() {
  PrintStatus("Opening Ad inspector.");
  Ref<GoogleAdMobController> self(this);
  // The outcome comes later through the callback, so the opening message above is replaced on the
  // label once the SDK answers. An empty error counts as success.
  ads::MobileAds::OpenAdInspector([self](std::optional<ads::AdError> error) {
    OnMain(self, [error = std::move(error)](GoogleAdMobController& c) {
      c.PrintStatus(error ? "Ad inspector failed to open with error: " + error->ToString()
                          : "Ad inspector opened successfully.");
    });
  });
}

void GoogleAdMobController::LoadUmpScene() { SceneManager::Get().LoadScene("GoogleUmpScene"); }

}  // namespace solvane
