/*
 * Turns calls on an ad, or on its kind's static Load, into requests to the current network. Each
 * Load hands LoadKind a factory and a wrapped handler; the factory runs only when a request is
 * filled, and Forward casts the base pointer back to the kind that factory built. The network
 * reads and sets the shown flag, so it decides whether a show goes ahead.
 */
#include "platform/ads/full_screen_ad.h"

#include "platform/ads/network.h"
#include "platform/core/log.h"

namespace solvane::ads {

namespace {

// Logs the missing network so that callers need only test the pointer. CanShowAd asks
// Network::Current() itself, so polling it logs nothing.
Network* RequireNetwork(std::string_view what) {
  Network* n = Network::Current();
  if (!n) Log::Error("Ads: {} ignored: no ad network is running", what);
  return n;
}

template <class T>
void Forward(const std::function<void(std::shared_ptr<T>, std::optional<LoadAdError>)>& handler,
             std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
  // The static cast holds because each Load pairs this handler with a factory for the same T; a
  // null ad stays null.
  if (handler) handler(std::static_pointer_cast<T>(std::move(ad)), std::move(error));
}

}  // namespace

bool FullScreenAd::CanShowAd() const {
  Network* n = Network::Current();
  return n && n->CanShow(*this);
}

void FullScreenAd::Show() { ShowWithReward(nullptr); }

void FullScreenAd::ShowWithReward(std::function<void(Reward)> rewardHandler) {
  // The network keeps this shared pointer while the ad is on screen, so the caller may drop its
  // own. The ad must therefore be owned by a shared_ptr, as the factories below see to.
  if (Network* n = RequireNetwork("show")) n->Show(shared_from_this(), std::move(rewardHandler));
}

void FullScreenAd::Destroy() {
  // Set before the handlers are cleared: jobs the network has already posted test this flag before
  // raising an event.
  destroyed_ = true;
  OnAdPaid.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
  OnAdFullScreenContentFailed.Clear();
}

void FullScreenAd::LoadKind(
    AdKind kind, const std::string& adUnitId, const AdRequest& request,
    std::function<std::shared_ptr<FullScreenAd>()> make,
    std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)> handler) {
  Network* n = RequireNetwork("load");
  if (!n) return;
  n->Load(
      kind, adUnitId, request,
      [make = std::move(make), handler = std::move(handler)](bool filled, std::optional<LoadAdError> error) {
        // With nobody to receive it, no ad is built even if the request was filled.
        if (!handler) return;
        if (error)
          handler(nullptr, std::move(error));
        else
          handler(filled ? make() : nullptr, std::nullopt);
      });
}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                          LoadHandler<InterstitialAd> handler) {
  // The factory copies the id because it runs on the worker, after the caller's string may be
  // gone. It uses new because std::make_shared cannot reach the private constructor.
  LoadKind(
      AdKind::Interstitial, adUnitId, request,
      [adUnitId] { return std::shared_ptr<FullScreenAd>(new InterstitialAd(adUnitId)); },
      [handler = std::move(handler)](auto ad, auto error) {
        Forward(handler, std::move(ad), std::move(error));
      });
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest& request,
                      LoadHandler<RewardedAd> handler) {
  LoadKind(
      AdKind::Rewarded, adUnitId, request,
      [adUnitId] { return std::shared_ptr<FullScreenAd>(new RewardedAd(adUnitId)); },
      [handler = std::move(handler)](auto ad, auto error) {
        Forward(handler, std::move(ad), std::move(error));
      });
}

void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                                  LoadHandler<RewardedInterstitialAd> handler) {
  LoadKind(
      AdKind::RewardedInterstitial, adUnitId, request,
      [adUnitId] { return std::shared_ptr<FullScreenAd>(new RewardedInterstitialAd(adUnitId)); },
      [handler = std::move(handler)](auto ad, auto error) {
        Forward(handler, std::move(ad), std::move(error));
      });
}

void AppOpenAd::Load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                     LoadHandler<AppOpenAd> handler) {
  // The orientation travels only inside the factory; the network's request and its load record do
  // not carry it.
  LoadKind(
      AdKind::AppOpen, adUnitId, request,
      [adUnitId, orientation] { return std::shared_ptr<FullScreenAd>(new AppOpenAd(adUnitId, orientation)); },
      [handler = std::move(handler)](auto ad, auto error) {
        Forward(handler, std::move(ad), std::move(error));
      });
}

}  // namespace solvane::ads
