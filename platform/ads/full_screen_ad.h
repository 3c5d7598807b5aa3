#pragma once
// Full-screen ads: interstitial, rewarded, rewarded interstitial and app open.
// Each is loaded by its kind's static Load, whose handler (on the network's
// worker thread) receives an ad and no error, no ad and an error, or neither
// (the network had no ad to fill the request). A loaded ad can be shown once.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_types.h"

namespace solvane::ads {

class Network;

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;
  virtual ~FullScreenAd() = default;

  AdKind kind() const { return kind_; }
  const std::string& adUnitId() const { return adUnitId_; }

  // Loaded, not yet shown, not destroyed, and no network error since.
  bool CanShowAd() const;
  // Shows the ad; its events follow on the worker. A show that cannot happen
  // (already shown, another ad on screen, a configured failure) raises
  // OnAdFullScreenContentFailed. A destroyed ad shows nothing and raises nothing.
  void Show();
  // Drops every handler; the ad can no longer be shown.
  void Destroy();
  bool destroyed() const { return destroyed_; }
  bool shown() const { return shown_; }

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  Event<AdError> OnAdFullScreenContentFailed;

 protected:
  FullScreenAd(AdKind kind, std::string adUnitId) : kind_(kind), adUnitId_(std::move(adUnitId)) {}
  void ShowWithReward(std::function<void(Reward)> rewardHandler);

  template <class T>
  using LoadHandler = std::function<void(std::shared_ptr<T>, std::optional<LoadAdError>)>;
  // Asks the network for an ad; `make` builds the ad when one fills.
  static void LoadKind(
      AdKind kind, const std::string& adUnitId, const AdRequest& request,
      std::function<std::shared_ptr<FullScreenAd>()> make,
      std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)> handler);

 private:
  friend class Network;
  const AdKind kind_;
  const std::string adUnitId_;
  std::atomic<bool> destroyed_{false};
  std::atomic<bool> shown_{false};
};

class InterstitialAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, const AdRequest& request,
                   LoadHandler<InterstitialAd> handler);

 private:
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd(AdKind::Interstitial, std::move(adUnitId)) {}
};

class RewardedAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadHandler<RewardedAd> handler);
  using FullScreenAd::Show;
  // The reward handler runs on the worker once the ad has run its time, if
  // the network grants the reward.
  void Show(std::function<void(Reward)> rewardHandler) { ShowWithReward(std::move(rewardHandler)); }

 private:
  explicit RewardedAd(std::string adUnitId) : FullScreenAd(AdKind::Rewarded, std::move(adUnitId)) {}
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, const AdRequest& request,
                   LoadHandler<RewardedInterstitialAd> handler);
  using FullScreenAd::Show;
  void Show(std::function<void(Reward)> rewardHandler) { ShowWithReward(std::move(rewardHandler)); }

 private:
  explicit RewardedInterstitialAd(std::string adUnitId)
      : FullScreenAd(AdKind::RewardedInterstitial, std::move(adUnitId)) {}
};

class AppOpenAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                   LoadHandler<AppOpenAd> handler);
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadHandler<AppOpenAd> handler) {
    Load(adUnitId, ScreenOrientation::Portrait, request, std::move(handler));
  }
  ScreenOrientation orientation() const { return orientation_; }

 private:
  AppOpenAd(std::string adUnitId, ScreenOrientation orientation)
      : FullScreenAd(AdKind::AppOpen, std::move(adUnitId)), orientation_(orientation) {}
  ScreenOrientation orientation_;
};

}  // namespace solvane::ads
