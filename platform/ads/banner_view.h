#pragma once
// A banner: a strip of the screen at a fixed position that shows one ad.

#include <memory>
#include <mutex>
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_types.h"
#include "platform/ads/network.h"

namespace solvane::ads {

// A rectangle of the screen in pixels, from its top-left corner.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Where a banner of `size` at `position` shows on a screen (or a part of one)
// of `width` x `height` pixels: its size in density-independent pixels scaled
// as on a phone whose short side is 360 of them, never wider than the
// screen, at the edge or corner the position names (centred along an edge).
ScreenRect BannerScreenRect(AdSize size, AdPosition position, float width, float height);

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Loads an ad into the banner; OnBannerAdLoaded or OnBannerAdLoadFailed
  // follows after the network's latency. A visible loaded banner then records
  // an impression and a paid event.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  // Takes the banner off the screen for good and drops every handler.
  void Destroy();
  bool destroyed() const;
  BannerState state() const;

  Event<> OnBannerAdLoaded;
  Event<LoadAdError> OnBannerAdLoadFailed;
  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;

 private:
  friend class Network;
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  void SetLoaded(bool loaded, bool testAd);

  mutable std::mutex mutex_;
  BannerState state_;
  bool destroyed_ = false;
};

}  // namespace solvane::ads
